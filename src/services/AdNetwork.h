#pragma once
// The ad network as the adapters see it: banner views, interstitials and the one shared rewarded
// video, each loaded with a request and reporting what happened through its events. A network
// may load on other threads, but it raises every event on the main thread, during a frame.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quorvale {

// What a load asks for: the test devices it is made on.
struct AdRequest {
    std::vector<std::string> testDevices;

    // A request that carries exactly this test-device identifier.
    static AdRequest ForTestDevice(std::string deviceId) { return AdRequest{{std::move(deviceId)}}; }
};

// Smart banner: the canvas width, a strip at the edge. Medium rectangle: 300 × 250 points.
enum class AdSize { SmartBanner, MediumRectangle };
enum class AdPosition { Bottom, Center };

class AdBannerView {
public:
    virtual ~AdBannerView() = default;
    virtual void LoadAd(const AdRequest& request) = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;

    std::function<void()> OnAdLoaded;
    std::function<void(const std::string& message)> OnAdFailedToLoad;
};

class AdInterstitial {
public:
    virtual ~AdInterstitial() = default;
    virtual void LoadAd(const AdRequest& request) = 0;
    virtual bool IsLoaded() const = 0;
    virtual void Show() = 0;
    virtual void Destroy() = 0;

    std::function<void(const std::string& message)> OnAdFailedToLoad;
    std::function<void()> OnAdOpening;
    std::function<void()> OnAdClosed;
};

class AdRewardedVideo {
public:
    virtual ~AdRewardedVideo() = default;
    virtual void LoadAd(const AdRequest& request, const std::string& adUnitId) = 0;
    virtual bool IsLoaded() const = 0;
    virtual void Show() = 0;

    std::function<void()> OnAdClosed;
    std::function<void(const std::string& message)> OnAdFailedToLoad;
    std::function<void(const std::string& rewardType, double amount)> OnAdRewarded;
};

class AdNetwork {
public:
    virtual ~AdNetwork() = default;
    virtual void Initialize(const std::string& applicationId) = 0;
    virtual std::unique_ptr<AdBannerView> CreateBanner(const std::string& adUnitId, AdSize size, AdPosition position) = 0;
    virtual std::unique_ptr<AdInterstitial> CreateInterstitial(const std::string& adUnitId) = 0;
    // The one rewarded-video object every caller shares; it lives as long as the network.
    virtual AdRewardedVideo& RewardedVideo() = 0;
};

}  // namespace quorvale
