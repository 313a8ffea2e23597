#pragma once
// What the ads facade sees of a full-screen ad: whether one is ready and a request to show it.
// The base shows nothing and never has an ad ready; an ad network's adapter derives from it.
namespace quorvale {

class InterstitialAdsController {
public:
    virtual ~InterstitialAdsController() = default;

    virtual void ShowAds() {}
    virtual bool CanShow() const { return false; }

protected:
    // The adapter's own set-up: where it starts loading its first ad.
    virtual void Init() {}
};

}  // namespace quorvale
