#pragma once
// The one way the game shows advertisements and logs analytics events. It enforces the
// interstitial cooldown and the remove-ads flag, and keeps the cross-promotion data across scene
// loads. One facade lives from the first scene that holds it to the end of the run; a copy brought
// in by a reloaded scene removes itself before it starts anything.
#include "platform/runtime/Singleton.h"
#include "platform/timing/Routine.h"
#include "services/AdBases.h"
#include "services/Config.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvale {

// One ShowInterstitial call: the three flags it logged and whether an ad was asked to show.
struct InterstitialRequest {
    bool canShowInterstitialAds = false;
    bool removeAds = false;
    bool adReady = false;
    bool shown = false;

    bool operator==(const InterstitialRequest&) const = default;
};

// A decoded picture: rows top to bottom, 4 bytes a pixel (RGBA, straight alpha).
struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
};

class AdsController : public Singleton<AdsController> {
public:
    // The adapters; empty when ads are removed (or no ad network is attached). Start-up never
    // creates a video adapter.
    std::unique_ptr<BannerAdsController> banner;
    std::unique_ptr<RectangleAdsController> rectangle;
    std::unique_ptr<VideoAdsController> video;
    std::unique_ptr<InterstitialAdsController> interstitial;

    void Awake() override;
    void Start() override;

    // Sends the analytics event once the client has passed its start-up check; before that, and
    // for the whole run if the check failed, the event is dropped.
    void LogEvent(std::string_view message);
    // Shows an interstitial when the cooldown has run out, ads are not removed and one is ready.
    void ShowInterstitial();
    // Shows or hides the medium rectangle (around the loading screen) and the banner.
    void ShowRectangle(bool enable);
    void ShowBanner(bool enable);
    // Stops every later show request; an ad on screen stays until something hides it.
    void HideAllAds();
    void ShowRewardVideo();
    bool CanShowRewardVideo() const;
    void DisableInterstitialAds();
    // Starts a cooldown: interstitials are allowed again once it has run for its full length.
    void EnableInterstitialAds();
    void OnFinishVideoAds(bool /*result*/) {}
    // The cooldown's length in seconds from the text of QUORVALE_AD_COOLDOWN: a number from 0 to
    // 3600, or the 40 s default when it is unset or anything else.
    static float CooldownSeconds(const char* setting);

    float GetContinueGameDuration() const;
    std::string GetVideoType() const;
    std::string GetBannerType() const;
    std::string GetInterstitialType() const;

    // The player's choice to see no ads: stored as "REMOVE_ADS" = 1, so later runs start without
    // any, and the banner and rectangle on screen are hidden now.
    void RemoveAdsForGood();
    bool AdsRemoved() const { return m_removeAds; }

    // The promoted app's identifier and picture, as the cross-promotion banner last stored them.
    std::optional<std::string> CrossPromotionBundle;
    std::optional<RgbaImage> CrossPromotionTexture;

    // Every event name LogEvent was given in this run, sent or dropped, oldest first.
    const std::vector<std::string>& LoggedEvents() const { return _loggedEvents; }
    // Every ShowInterstitial call, oldest first.
    const std::vector<InterstitialRequest>& InterstitialRequests() const { return _interstitialRequests; }
    // Every ShowRectangle call, oldest first.
    const std::vector<bool>& RectangleRequests() const { return _rectangleRequests; }

private:
    void InitAds();
    Routine InterstitialCooldown();

    bool _canShowInterstitialAds = false;
    float _cooldownSeconds = Config::Interstitial_Cooldown_Default_Value;
    // Set from the analytics client's check, which may complete on another thread, possibly after
    // this facade is gone; hence shared with the completion.
    std::shared_ptr<std::atomic<bool>> _analyticsReady = std::make_shared<std::atomic<bool>>(false);
    bool m_removeAds = false;
    std::vector<std::string> _loggedEvents;
    std::vector<InterstitialRequest> _interstitialRequests;
    std::vector<bool> _rectangleRequests;
};

}  // namespace quorvale
