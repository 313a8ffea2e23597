#pragma once
// The device services of the desktop game: alerts go to the in-game dialog, notices to the in-game
// notice, store pages to the desktop's software centre and web pages to its browser (a page that
// does not open gets a notice), Quit to the window's run, vibration to the game controllers' rumble.
#include "platform/native/AlertPresenter.h"
#include "platform/native/DesktopPageOpener.h"
#include "platform/native/NativeServices.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace quorvale {

class DesktopNativeServices : public NativeServices {
public:
    // The store page address a package identifier is appended to, unless the environment says
    // otherwise: the desktop's software centre.
    static constexpr const char* kDefaultStorePageBase = DesktopPageOpener::kSoftwareCentreBase;
    // Shows a notice; callable from any thread.
    using NoticeSink = std::function<void(std::string text)>;
    // Rumbles every connected game controller for the milliseconds; false when none did.
    using Rumble = std::function<bool(std::int64_t milliseconds)>;
    // The default short vibration, in milliseconds.
    static constexpr std::int64_t kDefaultVibration = 50;
    // The environment variable that replaces the store page base.
    static constexpr const char* kStorePageSetting = "QUORVALE_STORE_PAGE_BASE";

    // The store page base for a setting's value (null or empty when unset); a value that is not an
    // http(s) address gives an error line and the default.
    static std::string StorePageBase(const char* setting);

    // alerts must outlive the services; quit asks the run to end.
    DesktopNativeServices(AlertPresenter& alerts, DesktopPageOpener pages, std::function<void()> quit,
                          std::string packageId = Native::kDefaultPackageId);
    ~DesktopNativeServices() override;

    // Where notices go (the opener's failures among them, which may come from another thread).
    void SetNoticeSink(NoticeSink sink);
    void SetRumble(Rumble rumble) { _rumble = std::move(rumble); }

    void ShowAlert(std::string_view title, std::string_view message, std::string_view positive,
                   std::string_view negative, std::string_view neutral,
                   std::function<void(int buttonCode)> onAnswer) override;
    void OpenStorePage(std::string_view packageId) override { _pages.OpenStorePage(packageId); }
    void OpenWebPage(std::string_view url) override { _pages.OpenWebPage(url); }
    std::string AppPackageId() const override { return _packageId; }
    void Quit() override;
    void ShowNotice(std::string_view text) override;
    bool IsAndroid() const override { return false; }
    bool CanVibrate() const override { return true; }
    // Rumbles the game controllers; false when there is none to rumble.
    bool Vibrate(std::int64_t milliseconds) override { return _rumble && _rumble(milliseconds); }
    void VibrateDefault() override { Vibrate(kDefaultVibration); }

private:
    AlertPresenter& _alerts;
    DesktopPageOpener _pages;
    std::function<void()> _quit;
    std::string _packageId;
    Rumble _rumble;
    // Shared with the opener's waiting threads, which may outlive the services.
    struct Notices {
        std::mutex mutex;
        NoticeSink sink;
    };
    std::shared_ptr<Notices> _notices = std::make_shared<Notices>();
};

}  // namespace quorvale
