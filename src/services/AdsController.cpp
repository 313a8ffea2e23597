/*
 * Decides whether ads may appear, passes permitted requests to the adapters and forwards analytics
 * events. Start reads the cooldown length, begins the analytics check and then builds the
 * adapters. Two flags gate an interstitial: m_removeAds, which nothing here clears, and
 * _canShowInterstitialAds, which starts false, is cleared when an ad opens and is set by the
 * cooldown routine. Event, interstitial and rectangle calls are recorded even when they are
 * refused.
 */
#include "services/AdsController.h"

#include "platform/files/Printable.h"
#include "platform/log/Log.h"
#include "platform/native/AnalyticsBackend.h"
#include "platform/runtime/Engine.h"
#include "progress/UserData.h"
#include "services/AdNetwork.h"
#include "services/AdmobAdapters.h"
#include "services/Config.h"

#include <cstdlib>

namespace quorvale {

namespace {

const char* Word(bool flag) { return flag ? "True" : "False"; }

}  // namespace

void AdsController::Awake() {
    KeepOnlyTheFirst(*this);
}

void AdsController::Start() {
    // Read before InitAds, which starts the first cooldown with this length.
    _cooldownSeconds = CooldownSeconds(std::getenv(Config::Interstitial_Cooldown_Setting));
    Analytics::Backend().CheckDependencies([ready = _analyticsReady](const AnalyticsStatus& status) {
        if (status.code == 0) {
            ready->store(true);
        } else {
            Log::Error("Could not resolve all analytics dependencies: {}", status.name);
        }
    });
    InitAds();
}

void AdsController::InitAds() {
    // The stored choice ends ad start-up before the network is looked up: no adapter and no
    // cooldown.
    if (UserData::RemoveAds() == 1) {
        m_removeAds = true;
        return;
    }
    if (m_removeAds) return;
    AdNetwork* network = Engine::Current()->GetSystem<AdNetwork>();
    if (!network) {
        // Without a network no adapter could load anything; the cooldown still runs.
        Log::Info("KVD no ad network attached; no ads are requested");
        EnableInterstitialAds();
        return;
    }
    // The banner comes first because its adapter initialises the network for the others.
    banner = std::make_unique<AdmobBanner>(*network);
    interstitial = std::make_unique<AdmobInterstitial>(*network);
    EnableInterstitialAds();
    rectangle = std::make_unique<AdmobRect>(*network);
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
    // With the 40 s default, a call 12 s after start-up finds the first flag still false, so it is
    // recorded with shown false even if an ad is ready.
    const bool show = _canShowInterstitialAds && interstitial && !m_removeAds && adReady;
    _interstitialRequests.push_back({_canShowInterstitialAds, m_removeAds, adReady, show});
    if (show) interstitial->ShowAds();
}

void AdsController::ShowRectangle(bool enable) {
    _rectangleRequests.push_back(enable);
    if (m_removeAds) return;
    if (rectangle) rectangle->ShowAds(enable);
}

void AdsController::ShowBanner(bool enable) {
    if (m_removeAds) return;
    if (banner) banner->ShowAds(enable);
}

void AdsController::HideAllAds() { m_removeAds = true; }

void AdsController::ShowRewardVideo() {
    if (video && video->CanShow()) video->ShowAds();
}

bool AdsController::CanShowRewardVideo() const { return video && video->CanShow(); }

void AdsController::DisableInterstitialAds() { _canShowInterstitialAds = false; }

void AdsController::EnableInterstitialAds() { StartRoutine(InterstitialCooldown()); }

// Sets the flag after the wait but does not clear it beforehand; DisableInterstitialAds does that
// when an ad opens.
Routine AdsController::InterstitialCooldown() {
    co_await Seconds(_cooldownSeconds);
    _canShowInterstitialAds = true;
}

float AdsController::CooldownSeconds(const char* setting) {
    if (!setting || !*setting) return Config::Interstitial_Cooldown_Default_Value;
    char* end = nullptr;
    const float value = std::strtof(setting, &end);
    // The whole text must be a number: "12s" leaves end at the s, and "abc" leaves it at the
    // start. The range test is negated so that NaN, which strtof accepts and which fails both
    // comparisons, is refused along with -1 and 3601.
    if (end == setting || *end != '\0' || !(value >= 0.0f && value <= 3600.0f)) {
        Log::Error("{}={} is not a number of seconds from 0 to 3600; the cooldown stays {} s",
                   Config::Interstitial_Cooldown_Setting, Printable(setting), Config::Interstitial_Cooldown_Default_Value);
        return Config::Interstitial_Cooldown_Default_Value;
    }
    return value;
}

float AdsController::GetContinueGameDuration() const { return Config::Continue_Game_Duration_Default_Value; }
std::string AdsController::GetVideoType() const { return Config::Video_Type_Default_Value; }
std::string AdsController::GetBannerType() const { return Config::Banner_Type_Default_Value; }
std::string AdsController::GetInterstitialType() const { return Config::Interstitial_Type_Default_Value; }

void AdsController::RemoveAdsForGood() {
    UserData::SetRemoveAds(1);
    // Goes to the adapters directly: ShowBanner and ShowRectangle do nothing visible once
    // m_removeAds is set, and ShowRectangle would also add a record.
    if (banner) banner->ShowAds(false);
    if (rectangle) rectangle->ShowAds(false);
    m_removeAds = true;
    Log::Info("KVD ads removed: REMOVE_ADS is stored as 1");
}

}  // namespace quorvale
