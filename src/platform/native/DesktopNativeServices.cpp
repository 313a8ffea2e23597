/*
 * Forwards the game's requests to the desktop: alerts to the presenter, pages to the opener,
 * notices to a sink kept in shared state under a mutex. Page failures can arrive on another thread
 * and end up in that same sink.
 */
#include "platform/native/DesktopNativeServices.h"
#include "platform/i18n/Translation.h"

#include "platform/log/Log.h"

#include <utility>
#include <fmt/format.h>

namespace quorvale {

std::string DesktopNativeServices::StorePageBase(const char* setting) {
    // The default is compared first because it is not an http(s) address and would fail the check
    // below.
    if (!setting || !*setting || std::string_view(setting) == kDefaultStorePageBase) return kDefaultStorePageBase;
    if (!DesktopPageOpener::IsValidWebAddress(setting)) {
        Log::Error("{} '{}' is not an http(s) address; store pages use {}", kStorePageSetting, setting,
                   kDefaultStorePageBase);
        return kDefaultStorePageBase;
    }
    return setting;
}

DesktopNativeServices::DesktopNativeServices(AlertPresenter& alerts, DesktopPageOpener pages,
                                             std::function<void()> quit, std::string packageId)
    : _alerts(alerts), _pages(std::move(pages)), _quit(std::move(quit)), _packageId(std::move(packageId)) {
    // The handler holds the notices weakly and never touches this object, so a failure reported
    // after the services are gone is dropped.
    std::weak_ptr<Notices> notices = _notices;
    _pages.SetFailureHandler([notices](const std::string& address, const std::string& why) {
        const auto shared = notices.lock();
        if (!shared) return;
        std::lock_guard lock(shared->mutex);
        // The sink runs with the mutex held, so it must not call ShowNotice or SetNoticeSink
        // itself. The reason arrives untranslated and is translated here.
        if (shared->sink) shared->sink(fmt::format(fmt::runtime(Tr("Could not open {}: {}.")), address, Tr(why.c_str())));
    });
}

// Clearing the sink waits for a notice in progress; later ones find no sink.
DesktopNativeServices::~DesktopNativeServices() { SetNoticeSink(nullptr); }

void DesktopNativeServices::SetNoticeSink(NoticeSink sink) {
    std::lock_guard lock(_notices->mutex);
    _notices->sink = std::move(sink);
}

void DesktopNativeServices::ShowNotice(std::string_view text) {
    std::lock_guard lock(_notices->mutex);
    if (_notices->sink) _notices->sink(std::string(text));
}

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
