#pragma once
// The device services outside the engine: alert dialogs, store and web pages, the app's identity,
// quitting, the platform flag and the vibrator.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace quorvale {

// The button codes an alert dialog answers with.
enum class AlertButton : int { Positive = -1, Negative = -2, Neutral = -3 };

class NativeServices {
public:
    virtual ~NativeServices() = default;

    // Shows a dialog with up to three buttons; an empty button text leaves that button out. The
    // game keeps running while it is open. onAnswer receives the pressed button's code later, on
    // the main thread.
    virtual void ShowAlert(std::string_view title, std::string_view message, std::string_view positive,
                           std::string_view negative, std::string_view neutral,
                           std::function<void(int buttonCode)> onAnswer) = 0;
    // Opens the store page of an application package.
    virtual void OpenStorePage(std::string_view packageId) = 0;
    virtual void OpenWebPage(std::string_view url) = 0;
    // The running application's own package identifier.
    virtual std::string AppPackageId() const = 0;
    // Asks the application to end.
    virtual void Quit() = 0;
    // Shows a short notice in the game that goes by itself (what was saved, what failed to open).
    virtual void ShowNotice(std::string_view text) = 0;
    // Whether the game runs on the phone platform.
    virtual bool IsAndroid() const = 0;
    // Whether vibration requests go to a device: the phone's vibrator, the desktop's game
    // controllers (their rumble).
    virtual bool CanVibrate() const { return IsAndroid(); }
    // Vibrates for the duration; false when the vibrator refused the request.
    virtual bool Vibrate(std::int64_t milliseconds) = 0;
    // The device's default short vibration.
    virtual void VibrateDefault() = 0;
};

// The installed device services. Without an installation they are headless services for the
// game's own package. Main thread only.
namespace Native {

// The package identifier the default headless services report as the app's own.
inline constexpr const char* kDefaultPackageId = "com.morbrant.Quorvale";

// Installs the services; null puts back fresh headless services.
void SetServices(std::unique_ptr<NativeServices> services);
NativeServices& Services();

}  // namespace Native

}  // namespace quorvale
