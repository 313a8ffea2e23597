/*
 * Connects the game's ad interfaces to the network's banner, rectangle, interstitial and
 * rewarded-video objects. Each constructor runs Init, which hooks up the events before it asks for
 * the first load, so an early event finds its handler. A failed load goes through ApplyReloadRule,
 * while a closed interstitial or video requests its successor without using up a retry. Those two
 * adapters also report to AdsController, which they look up at event time because it may be gone.
 */
#include "services/AdmobAdapters.h"

#include "platform/log/Log.h"
#include "platform/runtime/Engine.h"
#include "services/AdsController.h"
#include "services/Config.h"

namespace quorvale {

namespace {

// Reloads after failures: while the count is at most 2, load again at once and count it. The
// count is never reset, so an adapter retries at most three times in a run.
template <class Load>
void ApplyReloadRule(std::int32_t& reloadCount, Load load) {
    // Failures one to three find 0, 1 and 2 and load again; the fourth finds 3 and no request
    // follows.
    if (reloadCount <= 2) {
        load();
        ++reloadCount;
    }
}

AdRequest NewRequest() { return AdRequest::ForTestDevice(Config::DeviceId_1); }

}  // namespace

// Banner.

AdmobBanner::AdmobBanner(AdNetwork& network) : _network(network) { Init(); }

// No other adapter calls Initialize, so the banner must be built before the rest; InitAds keeps
// that order.
void AdmobBanner::Init() {
    _network.Initialize(Config::Admob_id);
    _bannerView = _network.CreateBanner(Config::Admob_banner_id, AdSize::SmartBanner, AdPosition::Bottom);
    _bannerView->OnAdFailedToLoad = [this](const std::string& message) { HandleAdFailedToLoad(message); };
    _bannerView->OnAdLoaded = [this] { HandleAdLoaded(); };
    RequestBanner();
}

void AdmobBanner::RequestBanner() { _bannerView->LoadAd(NewRequest()); }

void AdmobBanner::ShowAds(bool enable) {
    if (enable)
        _bannerView->Show();
    else
        _bannerView->Hide();
}

// A loaded banner shows itself, without a request from the facade.
void AdmobBanner::HandleAdLoaded() { ShowAds(true); }

void AdmobBanner::HandleAdFailedToLoad(const std::string& message) {
    Log::Info("KVD Banner failed to load: {}", message);
    ApplyReloadRule(_reloadCount, [this] { RequestBanner(); });
}

// Medium rectangle.

AdmobRect::AdmobRect(AdNetwork& network) : _network(network) { Init(); }

void AdmobRect::Init() {
    _bannerView = _network.CreateBanner(Config::Admob_rect_id, AdSize::MediumRectangle, AdPosition::Center);
    _bannerView->OnAdFailedToLoad = [this](const std::string& message) { HandleAdFailedToLoad(message); };
    RequestBanner();
    // Hidden from the start: unlike the banner it has no OnAdLoaded handler, so it waits for a
    // ShowAds(true) call.
    ShowAds(false);
}

void AdmobRect::RequestBanner() { _bannerView->LoadAd(NewRequest()); }

void AdmobRect::ShowAds(bool enable) {
    if (enable)
        _bannerView->Show();
    else
        _bannerView->Hide();
}

void AdmobRect::HandleAdFailedToLoad(const std::string& message) {
    Log::Info("KVD rect failed to load: {}", message);
    ApplyReloadRule(_reloadCount, [this] { RequestBanner(); });
}

// Interstitial.

AdmobInterstitial::AdmobInterstitial(AdNetwork& network) : _network(network) { Init(); }

void AdmobInterstitial::Init() {
    _interstitial = _network.CreateInterstitial(Config::Admob_interstitial_id);
    _interstitial->OnAdFailedToLoad = [this](const std::string& message) { HandleAdFailedToLoad(message); };
    _interstitial->OnAdOpening = [this] { HandleAdOpening(); };
    _interstitial->OnAdClosed = [this] { HandleAdClosed(); };
    // Kept as a member because retries and the load after a close send the same request.
    _request = NewRequest();
    _interstitial->LoadAd(_request);
}

void AdmobInterstitial::ShowAds() { _interstitial->Show(); }

bool AdmobInterstitial::CanShow() const { return _interstitial->IsLoaded(); }

void AdmobInterstitial::Release() { _interstitial->Destroy(); }

void AdmobInterstitial::HandleAdFailedToLoad(const std::string& message) {
    Log::Info("KVD interstitial failed to load: {}", message);
    ApplyReloadRule(_reloadCount, [this] { _interstitial->LoadAd(_request); });
}

// Blocks interstitials from the moment one opens. HandleAdClosed starts the cooldown that lifts
// the block, so time spent in the ad does not count towards it.
void AdmobInterstitial::HandleAdOpening() {
    if (AdsController* ads = AdsController::Instance()) ads->DisableInterstitialAds();
}

void AdmobInterstitial::HandleAdClosed() {
    if (AdsController* ads = AdsController::Instance()) ads->EnableInterstitialAds();
    _interstitial->LoadAd(_request);
}

// Rewarded video.

AdmobVideo::AdmobVideo(AdNetwork& network) : _network(network) { Init(); }

void AdmobVideo::Init() {
    _rewardBasedVideo = &_network.RewardedVideo();
    _rewardBasedVideo->OnAdClosed = [this] {
        RequestRewardBasedVideo();
        Engine* engine = Engine::Current();
        if (!engine) return;
        std::weak_ptr<char> life = _life;
        // The result is read 0.1 s after the close, so a reward event that arrives just behind the
        // close event still counts. The flag is then cleared, or the next video would inherit this
        // one's reward.
        engine->Tweens().StartSequence(Sequence().AppendInterval(0.1f).AppendCallback([this, life] {
            // Tested before anything else, since the rest uses members of an adapter that may have
            // been destroyed during the wait.
            if (life.expired()) return;
            if (AdsController* ads = AdsController::Instance()) ads->OnFinishVideoAds(_isComplete);
            _isComplete = false;
        }));
    };
    _rewardBasedVideo->OnAdFailedToLoad = [this](const std::string&) {
        ApplyReloadRule(_reloadCount, [this] { RequestRewardBasedVideo(); });
    };
    _rewardBasedVideo->OnAdRewarded = [this](const std::string&, double) { _isComplete = true; };
    RequestRewardBasedVideo();
}

void AdmobVideo::RequestRewardBasedVideo() { _rewardBasedVideo->LoadAd(NewRequest(), Config::Admob_reward_video_id); }

void AdmobVideo::ShowAds() {
    if (_rewardBasedVideo->IsLoaded()) _rewardBasedVideo->Show();
}

bool AdmobVideo::CanShow() const { return _rewardBasedVideo->IsLoaded(); }

}  // namespace quorvale
