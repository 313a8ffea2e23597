#include "services/AdsController.h"

#include "platform/log/Log.h"
#include "platform/native/AnalyticsBackend.h"
#include "platform/runtime/Engine.h"
#include "progress/UserData.h"
#include "services/Config.h"

namespace quorvale {

namespace {

const char* Word(bool flag) { return flag ? "True" : "False"; }

}  // namespace

void AdsController::Awake() {
    Engine& engine = *Engine::Current();
    engine.DontDestroyOnLoad(Object());
    // The first facade stays; the copy a reloaded scene brings goes before it starts.
    if (engine.CountObjectsOfType<AdsController>() >= 2) engine.Destroy(Object());
}

void AdsController::Start() {
    Analytics::Backend().CheckDependencies([ready = _analyticsReady](const AnalyticsStatus& status) {
        if (status.code == 0) {
            ready->store(true);
        } else {
            Log::Error("Could not resolve all analytics dependencies: {}", status.name);
        }
    });
    if (UserData::RemoveAds() == 1) {
        m_removeAds = true;
        return;
    }
    EnableInterstitialAds();
}

void AdsController::LogEvent(std::string_view message) {
    _loggedEvents.emplace_back(message);
    if (!_analyticsReady->load()) {
        Log::Info("KVD event {} dropped: analytics is not ready", message);
        return;
    }
    Analytics::Backend().LogEvent(message);
    Log::Info("KVD event {}", message);
}

void AdsController::ShowInterstitial() {
    const bool adReady = interstitial && interstitial->CanShow();
    Log::Info("KVD {} {} {}", Word(_canShowInterstitialAds), Word(m_removeAds), Word(adReady));
    const bool show = _canShowInterstitialAds && interstitial && !m_removeAds && adReady;
    _interstitialRequests.push_back({_canShowInterstitialAds, m_removeAds, adReady, show});
    if (show) interstitial->ShowAds();
}

void AdsController::ShowRectangle(bool enable) {
    _rectangleRequests.push_back(enable);
    Log::Info("KVD rectangle {}", enable ? "show" : "hide");
}

void AdsController::DisableInterstitialAds() { _canShowInterstitialAds = false; }

void AdsController::EnableInterstitialAds() { StartRoutine(InterstitialCooldown()); }

Routine AdsController::InterstitialCooldown() {
    co_await Seconds(Config::Interstitial_Cooldown_Default_Value);
    _canShowInterstitialAds = true;
}

}  // namespace quorvale
