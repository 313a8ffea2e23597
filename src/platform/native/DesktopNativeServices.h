#pragma once
// The device services of the desktop game: alerts go to the in-game dialog, store and web pages to
// the desktop's browser, Quit to the window's run. There is no vibrator.
#include "platform/native/AlertPresenter.h"
#include "platform/native/DesktopPageOpener.h"
#include "platform/native/NativeServices.h"

#include <functional>
#include <string>

namespace quorvale {

class DesktopNativeServices : public NativeServices {
public:
    // The store page address a package identifier is appended to, unless the environment says
    // otherwise; a placeholder until the game has a store of its own.
    static constexpr const char* kDefaultStorePageBase = "https://store.example/apps/details?id=";
    // The environment variable that replaces the store page base.
    static constexpr const char* kStorePageSetting = "QUORVALE_STORE_PAGE_BASE";

    // The store page base for a setting's value (null or empty when unset); a value that is not an
    // http(s) address gives an error line and the default.
    static std::string StorePageBase(const char* setting);

    // alerts must outlive the services; quit asks the run to end.
    DesktopNativeServices(AlertPresenter& alerts, DesktopPageOpener pages, std::function<void()> quit,
                          std::string packageId = Native::kDefaultPackageId);

    void ShowAlert(std::string_view title, std::string_view message, std::string_view positive,
                   std::string_view negative, std::string_view neutral,
                   std::function<void(int buttonCode)> onAnswer) override;
    void OpenStorePage(std::string_view packageId) override { _pages.OpenStorePage(packageId); }
    void OpenWebPage(std::string_view url) override { _pages.OpenWebPage(url); }
    std::string AppPackageId() const override { return _packageId; }
    void Quit() override;
    bool IsAndroid() const override { return false; }
    // A desktop has no vibrator: every request is refused.
    bool Vibrate(std::int64_t /*milliseconds*/) override { return false; }
    void VibrateDefault() override {}

private:
    AlertPresenter& _alerts;
    DesktopPageOpener _pages;
    std::function<void()> _quit;
    std::string _packageId;
};

}  // namespace quorvale
