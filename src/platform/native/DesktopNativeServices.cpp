#include "platform/native/DesktopNativeServices.h"

#include "platform/log/Log.h"

#include <utility>

namespace quorvale {

std::string DesktopNativeServices::StorePageBase(const char* setting) {
    if (!setting || !*setting) return kDefaultStorePageBase;
    if (!DesktopPageOpener::IsValidWebAddress(setting)) {
        Log::Error("{} '{}' is not an http(s) address; store pages use {}", kStorePageSetting, setting,
                   kDefaultStorePageBase);
        return kDefaultStorePageBase;
    }
    return setting;
}

DesktopNativeServices::DesktopNativeServices(AlertPresenter& alerts, DesktopPageOpener pages,
                                             std::function<void()> quit, std::string packageId)
    : _alerts(alerts), _pages(std::move(pages)), _quit(std::move(quit)), _packageId(std::move(packageId)) {}

void DesktopNativeServices::ShowAlert(std::string_view title, std::string_view message, std::string_view positive,
                                      std::string_view negative, std::string_view neutral,
                                      std::function<void(int buttonCode)> onAnswer) {
    _alerts.Present({std::string(title), std::string(message), std::string(positive), std::string(negative),
                     std::string(neutral), std::move(onAnswer)});
}

void DesktopNativeServices::Quit() {
    if (_quit) _quit();
}

}  // namespace quorvale
