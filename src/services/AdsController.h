#pragma once
// The one way the game shows advertisements and logs analytics events. It enforces the
// interstitial cooldown and the remove-ads flag. One facade lives from the first scene that holds
// it to the end of the run; a copy brought in by a reloaded scene removes itself.
#include "platform/runtime/Singleton.h"
#include "platform/timing/Routine.h"
#include "services/InterstitialAdsController.h"

#include <atomic>
#include <memory>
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

class AdsController : public Singleton<AdsController> {
public:
    // The interstitial adapter; empty while no ad network is attached, and always when ads are
    // removed.
    std::unique_ptr<InterstitialAdsController> interstitial;

    void Awake() override;
    void Start() override;

    // Sends the analytics event once the client has passed its start-up check; before that, and
    // for the whole run if the check failed, the event is dropped.
    void LogEvent(std::string_view message);
    // Shows an interstitial when the cooldown has run out, ads are not removed and one is ready.
    void ShowInterstitial();
    void DisableInterstitialAds();
    // Starts a cooldown: interstitials are allowed again once it has run for its full length.
    void EnableInterstitialAds();

    // Shows or hides the medium-rectangle advertisement. No ad network is attached yet, so the call
    // is logged and remembered.
    void ShowRectangle(bool enable);

    // Every event name LogEvent was given in this run, sent or dropped, oldest first.
    const std::vector<std::string>& LoggedEvents() const { return _loggedEvents; }
    // Every ShowInterstitial call, oldest first.
    const std::vector<InterstitialRequest>& InterstitialRequests() const { return _interstitialRequests; }
    // Every ShowRectangle call, oldest first.
    const std::vector<bool>& RectangleRequests() const { return _rectangleRequests; }

private:
    Routine InterstitialCooldown();

    bool _canShowInterstitialAds = false;
    // Set from the analytics client's check, which may complete on another thread, possibly after
    // this facade is gone; hence shared with the completion.
    std::shared_ptr<std::atomic<bool>> _analyticsReady = std::make_shared<std::atomic<bool>>(false);
    bool m_removeAds = false;
    std::vector<std::string> _loggedEvents;
    std::vector<InterstitialRequest> _interstitialRequests;
    std::vector<bool> _rectangleRequests;
};

}  // namespace quorvale
