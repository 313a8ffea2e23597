#pragma once
// Device services with no device: everything asked for is recorded, and a test answers the dialogs
// the way a user would, the answer arriving from another thread as the platform's own does.
#include "platform/native/NativeServices.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quorvale {

struct ShownAlert {
    std::string title;
    std::string message;
    std::string positive;
    std::string negative;
    std::string neutral;
    bool answered = false;
};

struct OpenedPage {
    enum class Kind { Store, Web };
    Kind kind;
    // The package identifier or the address.
    std::string target;

    bool operator==(const OpenedPage&) const = default;
};

class HeadlessNativeServices : public NativeServices {
public:
    explicit HeadlessNativeServices(std::string packageId);

    void ShowAlert(std::string_view title, std::string_view message, std::string_view positive,
                   std::string_view negative, std::string_view neutral,
                   std::function<void(int buttonCode)> onAnswer) override;
    void OpenStorePage(std::string_view packageId) override;
    void OpenWebPage(std::string_view url) override;
    std::string AppPackageId() const override { return _packageId; }
    void Quit() override { ++_quitRequests; }
    void ShowNotice(std::string_view text) override { _notices.emplace_back(text); }
    bool IsAndroid() const override { return _android; }
    bool Vibrate(std::int64_t milliseconds) override;
    void VibrateDefault() override { ++_defaultVibrations; }

    // Off unless set: the desktop is not the phone platform.
    void SetAndroid(bool android) { _android = android; }
    // Makes the vibrator refuse every timed request, as a failing device service would.
    void SetVibratorFails(bool fails) { _vibratorFails = fails; }

    // Answers the newest unanswered dialog with a button code (any value, as a platform might
    // send): a helper thread posts the answer to the current engine's main-thread queue, so the
    // handler runs at that engine's next frame. False when no dialog waits.
    bool AnswerAlert(int buttonCode);
    bool AnswerAlert(AlertButton button) { return AnswerAlert(static_cast<int>(button)); }
    bool HasPendingAlert() const;

    const std::vector<ShownAlert>& Alerts() const { return _alerts; }
    const std::vector<OpenedPage>& OpenedPages() const { return _pages; }
    // Durations of the timed vibrations that were carried out.
    const std::vector<std::int64_t>& Vibrations() const { return _vibrations; }
    int DefaultVibrations() const { return _defaultVibrations; }
    int QuitRequests() const { return _quitRequests; }
    const std::vector<std::string>& Notices() const { return _notices; }

private:
    std::string _packageId;
    bool _android = false;
    bool _vibratorFails = false;
    std::vector<ShownAlert> _alerts;
    // One per alert, in the same order.
    std::vector<std::function<void(int)>> _handlers;
    std::vector<OpenedPage> _pages;
    std::vector<std::int64_t> _vibrations;
    int _defaultVibrations = 0;
    int _quitRequests = 0;
    std::vector<std::string> _notices;
};

}  // namespace quorvale
