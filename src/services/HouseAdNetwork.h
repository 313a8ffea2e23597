#pragma once
// The game's own ad network: it serves house creatives (pictures of the game's own, marked "Ad")
// into banner views, interstitials and the rewarded video, and draws them on the canvas on
// objects of the persistent scene, so a scene load leaves them as they are.
//
// Loads run on a worker thread and their outcome reaches the view on the main thread, through
// the engine's main-thread queue, where the view's events are raised. With an ad server, its list
// is fetched once; after a failed fetch loads fail with its reason until kRefetchAfter has passed.
// Destroying the network cancels what its worker is fetching. A load fails when the
// settings say so: a fill rate below 1 leaves some requests unfilled ("No fill"), and a number of
// forced failures makes the first loads fail ("Forced failure").
//
// While an interstitial or video is up it takes the player's input: it is the layer of the input
// chain under the alert dialog, and nothing beneath it sees what it takes. Its close button closes it (click, Return), and so does Escape (the
// controller's B button arrives as Escape).
#include "platform/input/Input.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/WorkerThread.h"
#include "platform/ui/UiRouter.h"
#include "services/AdNetwork.h"
#include "services/HouseAdServer.h"

#include <glm/vec2.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace quorvale {

class Button;
class Sprite;

struct HouseAdSettings {
    // Share of requests that are filled, 0 to 1.
    double fillRate = 1.0;
    // The first this many loads fail, whatever the fill rate.
    int forcedFailures = 0;
    std::uint32_t seed = 1;
    // Outcomes of the first loads, one letter each: F fails ("Forced failure"), S fills; loads
    // past its end follow the rules above.
    std::string outcomes;
    // An ad server (http or https): it serves creatives.json, a list of {"name", "banner",
    // "card"} where the last two name PNG files beside it. Empty: the built-in house creatives.
    std::string server;

    // From QUORVALE_AD_FILL_RATE, QUORVALE_AD_FORCED_FAILURES and QUORVALE_AD_SERVER; defaults
    // where unset or invalid.
    static HouseAdSettings FromEnvironment();
};

// A creative: the picture for cards (rectangle, interstitial) and the one for banner strips.
struct HouseCreative {
    std::string name;
    std::string cardSprite;
    std::string bannerSprite;
};

class HouseAdNetwork : public AdNetwork, public EngineSystem, public InputLayer {
public:
    // Canvas layers: the banner and rectangle sit over the game's panels, the full-screen ads
    // over those and under the alert dialog.
    static constexpr int kInlineLayer = 80;
    static constexpr int kFullScreenLayer = 90;
    // The canvas boxes of the two inline sizes.
    static constexpr glm::vec2 kBannerSize{750.0f, 100.0f};
    static constexpr glm::vec2 kRectangleSize{600.0f, 500.0f};
    // Seconds a rewarded video plays before it rewards.
    static constexpr float kVideoSeconds = 3.0f;

    HouseAdNetwork(Engine& engine, HouseAdSettings settings = {});
    ~HouseAdNetwork() override;

    // AdNetwork.
    void Initialize(const std::string& applicationId) override;
    std::unique_ptr<AdBannerView> CreateBanner(const std::string& adUnitId, AdSize size, AdPosition position) override;
    std::unique_ptr<AdInterstitial> CreateInterstitial(const std::string& adUnitId) override;
    AdRewardedVideo& RewardedVideo() override;

    // True when the event is the full-screen ad's: nothing beneath it may then see it.
    bool Take(const InputEvent& event);
    int InputRank() const override { return kFullScreenAdRank; }
    void Route(InputFrame& frame) override;
    bool CoversPlay() const override { return IsFullScreenShowing(); }
    void BeginFrame() override;
    void OnObjectDestroyed(SceneObject& object) override;

    bool IsInitialized() const { return _initialized; }
    // Whether an interstitial or a video covers the screen.
    bool IsFullScreenShowing() const { return _fullScreenRoot != nullptr; }
    // Closes the full-screen ad as its close button does; false when none is up.
    bool CloseFullScreen();
    // The close button of the full-screen ad, or null (for tests and scripted clicks).
    Button* CloseButton() const { return _closeButton; }
    // Loads asked for, and loads whose outcome has reached the main thread.
    int LoadsRequested() const { return _loadsRequested; }
    int LoadsCompleted() const { return _loadsCompleted; }
    // Banner views of this size whose ad is loaded and shown.
    int InlineOnScreen(AdSize size) const;
    // The creatives served, in turn.
    static const std::vector<HouseCreative>& Creatives();

    // Called by the views; not for game code.
    struct LoadOutcome {
        bool filled = false;
        std::string error;
        int creative = 0;
        // The ad server's creatives the index points into; null for the house ones.
        std::shared_ptr<const ServedCreatives> served;
    };
    // How long a failed fetch of the ad server's list stands before the list is fetched again.
    static constexpr std::chrono::seconds kRefetchAfter{60};
    void RequestLoad(std::function<void(const LoadOutcome&)> onMainThread);
    SceneObject* BuildInline(AdSize size, AdPosition position, const LoadOutcome& outcome);
    void OpenFullScreen(const LoadOutcome& outcome, bool video, std::function<void()> onClosed, std::function<void()> onRewarded);

private:
    // Runs on the worker: the outcome of one load.
    LoadOutcome Work(const std::atomic<bool>& stop);
    LoadOutcome Decide();
    // Adds the creative's picture to the object: a sprite for a house creative, the decoded
    // picture for a served one.
    void AddPicture(SceneObject& object, const LoadOutcome& outcome, bool banner, glm::vec2 centre, glm::vec2 box, int layer);
    glm::vec2 ToCanvas(const glm::vec2& screen) const;

    Engine& _engine;
    HouseAdSettings _settings;
    bool _initialized = false;
    int _loadsRequested = 0;
    int _loadsCompleted = 0;

    // Worker state, touched by the worker's jobs only.
    int _decided = 0;
    std::mt19937 _random;
    std::shared_ptr<const ServedCreatives> _served;
    std::string _serverError;
    std::chrono::steady_clock::time_point _fetchAgainAt{};
    // Stopped first thing in the destructor, before anything its jobs use goes.
    WorkerThread _worker;
    // Gone with the network, so outcomes posted after it went are dropped.
    std::shared_ptr<char> _life = std::make_shared<char>();

    std::unique_ptr<AdRewardedVideo> _video;

    // The full-screen ad on screen.
    SceneObject* _fullScreenRoot = nullptr;
    Button* _closeButton = nullptr;
    std::function<void()> _onClosed;
    std::function<void()> _onRewarded;
    float _videoLeft = 0.0f;
    std::vector<InputEvent> _taken;
    UiRouter _router;
    bool _ownsPointer = false;
};

}  // namespace quorvale
