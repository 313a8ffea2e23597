#pragma once
// The adapters for the ad network: each owns one ad object of the network, loads ads with a
// request that names the test device, retries a failed load at most three times in the whole run
// and reacts to the network's events. The network raises its events on the main thread.
#include "services/AdBases.h"
#include "services/AdNetwork.h"

#include <cstdint>
#include <memory>

namespace quorvale {

class AdmobBanner final : public BannerAdsController {
public:
    explicit AdmobBanner(AdNetwork& network);
    void ShowAds(bool enable) override;
    std::int32_t ReloadCount() const { return _reloadCount; }

protected:
    void Init() override;

private:
    void RequestBanner();
    void HandleAdLoaded();
    void HandleAdFailedToLoad(const std::string& message);

    AdNetwork& _network;
    std::unique_ptr<AdBannerView> _bannerView;
    std::int32_t _reloadCount = 0;
};

class AdmobRect final : public RectangleAdsController {
public:
    explicit AdmobRect(AdNetwork& network);
    void ShowAds(bool enable) override;
    std::int32_t ReloadCount() const { return _reloadCount; }

protected:
    void Init() override;

private:
    void RequestBanner();
    void HandleAdFailedToLoad(const std::string& message);

    AdNetwork& _network;
    std::unique_ptr<AdBannerView> _bannerView;
    std::int32_t _reloadCount = 0;
};

class AdmobInterstitial final : public InterstitialAdsController {
public:
    explicit AdmobInterstitial(AdNetwork& network);
    void ShowAds() override;
    bool CanShow() const override;
    // Destroys the network's interstitial; nothing in the game calls it.
    void Release();
    std::int32_t ReloadCount() const { return _reloadCount; }

protected:
    void Init() override;

private:
    void HandleAdFailedToLoad(const std::string& message);
    void HandleAdOpening();
    void HandleAdClosed();

    AdNetwork& _network;
    std::unique_ptr<AdInterstitial> _interstitial;
    AdRequest _request;
    std::int32_t _reloadCount = 0;
};

class AdmobVideo final : public VideoAdsController {
public:
    explicit AdmobVideo(AdNetwork& network);
    void ShowAds() override;
    bool CanShow() const override;
    bool IsComplete() const { return _isComplete; }
    std::int32_t ReloadCount() const { return _reloadCount; }

protected:
    void Init() override;

private:
    void RequestRewardBasedVideo();

    AdNetwork& _network;
    AdRewardedVideo* _rewardBasedVideo = nullptr;
    std::int32_t _reloadCount = 0;
    bool _isComplete = false;
    // Lets the 0.1 s sequence after a close know the adapter is still there.
    std::shared_ptr<char> _life = std::make_shared<char>();
};

}  // namespace quorvale
