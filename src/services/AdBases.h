#pragma once
// What the ads facade sees of each kind of ad. The bases show nothing and never have an ad
// ready; an ad network's adapter derives from one and runs its own Init() as the last step of its
// construction, so a new adapter has already started loading.
#include "services/InterstitialAdsController.h"

namespace quorvale {

class BannerAdsController {
public:
    virtual ~BannerAdsController() = default;
    virtual void ShowAds(bool /*enable*/) {}

protected:
    virtual void Init() {}
};

class RectangleAdsController {
public:
    virtual ~RectangleAdsController() = default;
    virtual void ShowAds(bool /*enable*/) {}

protected:
    virtual void Init() {}
};

class VideoAdsController {
public:
    virtual ~VideoAdsController() = default;
    virtual void ShowAds() {}
    virtual bool CanShow() const { return false; }

protected:
    virtual void Init() {}
};

}  // namespace quorvale
