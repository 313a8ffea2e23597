#include "platform/log/Log.h"
#include "platform/native/NativeServices.h"
#include "platform/native/RecordingAnalyticsBackend.h"
#include "platform/prefs/MemoryPreferenceStore.h"
#include "platform/runtime/Engine.h"
#include "progress/UserData.h"
#include "services/AdsController.h"
#include "services/Config.h"
#include "platform/ui/Button.h"
#include "services/HouseAdNetwork.h"
#include "services/AdmobAdapters.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

namespace quorvale {
namespace {

// Seconds of game time per simulated frame. LoadGame itself spends one such frame, so tests take
// their start time after it returns.
constexpr float kAdsFrame = 0.1f;

// An interstitial adapter whose ad is always loaded; it counts the ads it was asked to show.
class LoadedInterstitial : public InterstitialAdsController {
public:
    // Keeps a reference to the caller's counter, so the count can still be read after the adapter
    // has been moved into the facade.
    explicit LoadedInterstitial(int& shows) : _shows(shows) {}
    void ShowAds() override { ++_shows; }
    bool CanShow() const override { return true; }

private:
    int& _shows;
};

// Gives each test an empty in-memory store, a recording analytics backend and an engine whose Game
// scene creates the facade.
struct AdsControllerTest : ::testing::Test {
    void SetUp() override {
        // The default cooldown, whatever the environment the tests run in says.
        unsetenv(Config::Interstitial_Cooldown_Setting);
        UserData::SetStore(std::make_shared<MemoryPreferenceStore>());
        auto owned = std::make_unique<RecordingAnalyticsBackend>();
        // The raw pointer is taken before ownership moves to Analytics and is used to inspect the
        // backend afterwards. It must not be used once TearDown has replaced the backend.
        analytics = owned.get();
        Analytics::SetBackend(std::move(owned));
        // Each load of this scene creates another facade object, which is what the reload tests
        // rely on to get a duplicate.
        engine.RegisterScene("Game", [](Scene&) {
            Engine::Current()->CreateObject("AdsController").AddComponent<AdsController>();
        });
    }
    // The backend and the store are global, so they are cleared to keep one test's data from
    // reaching the next.
    void TearDown() override {
        Analytics::SetBackend(nullptr);
        UserData::SetStore(nullptr);
    }

    AdsController& LoadGame() {
        engine.LoadScene("Game");
        // The facade is expected to be available after this one frame, in which its start-up runs.
        engine.Frame(kAdsFrame);
        AdsController* ads = AdsController::Instance();
        EXPECT_NE(ads, nullptr);
        return *ads;
    }
    // Runs frames until `seconds` of game time have passed since the facade started.
    void RunUntil(float seconds) {
        while (engine.Time() < seconds + kAdsFrame / 2) engine.Frame(kAdsFrame);
    }

    Engine engine;
    LogCapture log;
    RecordingAnalyticsBackend* analytics = nullptr;
    int shows = 0;
};

TEST_F(AdsControllerTest, EventsBeforeTheAnalyticsCheckCompletesAreDroppedForGood) {
    // No result leaves the availability check pending, so the first event arrives while the answer
    // is still unknown.
    analytics->SetCheckResult(std::nullopt);
    AdsController& ads = LoadGame();
    ads.LogEvent("Title_Ranking");

    // The answer comes from another thread, as a client library might deliver it. Joining first
    // makes the order certain, and the frame afterwards comes before the next event is logged.
    std::thread clientThread([this] { EXPECT_TRUE(analytics->CompleteCheck({0, "Available"})); });
    clientThread.join();
    engine.Frame(kAdsFrame);
    ads.LogEvent("CLEAR_STAGE_12");

    EXPECT_EQ(analytics->Events(), std::vector<std::string>{"CLEAR_STAGE_12"});
    // LoggedEvents keeps every request, sent or dropped, while the backend holds just what was
    // sent. Comparing the two shows that the first event was not queued for later.
    EXPECT_EQ(ads.LoggedEvents(), (std::vector<std::string>{"Title_Ranking", "CLEAR_STAGE_12"}));
    EXPECT_EQ(log.Count(LogLevel::Info, "KVD event Title_Ranking dropped"), 1);
}

TEST_F(AdsControllerTest, FailedAnalyticsCheckLogsAnErrorAndDropsEveryEvent) {
    // A result with a code other than zero, here 2, counts as a failed check, and its text must
    // appear in the one error line.
    analytics->SetCheckResult(AnalyticsStatus{2, "UnavailableMissing"});
    AdsController& ads = LoadGame();
    ads.LogEvent("CLEAR_STAGE_1");
    EXPECT_TRUE(analytics->Events().empty());
    EXPECT_EQ(log.Count(LogLevel::Error, "UnavailableMissing"), 1);
    EXPECT_EQ(ads.LoggedEvents(), std::vector<std::string>{"CLEAR_STAGE_1"});
}

TEST_F(AdsControllerTest, InterstitialWaitsOutTheCooldownAfterStartAndAfterEachClose) {
    AdsController& ads = LoadGame();
    ads.interstitial = std::make_unique<LoadedInterstitial>(shows);
    // RunUntil compares its argument with the engine clock itself, so waits are given as this
    // start time plus a duration. Its half-frame margin keeps float rounding from ending the wait
    // early, at the price of overshooting by up to 0.15 seconds.
    const float started = engine.Time();

    RunUntil(started + 10.0f);
    ads.ShowInterstitial();
    EXPECT_EQ(shows, 0);
    // The three words are the first three values of the recorded request: whether the cooldown
    // permits an ad, whether ads were removed, and whether the adapter can show one. The fourth
    // recorded value, whether the ad was shown, is not in this text. Here the adapter is ready and
    // the cooldown alone refuses.
    EXPECT_EQ(log.Count(LogLevel::Info, "KVD False False True"), 1);

    // One second past the default cooldown of 40 seconds, so frame rounding cannot decide the
    // result.
    RunUntil(started + 41.0f);
    ads.ShowInterstitial();
    EXPECT_EQ(shows, 1);
    EXPECT_EQ(log.Count(LogLevel::Info, "KVD True False True"), 1);

    // The adapter disables interstitials when one opens and starts a new cooldown when it closes.
    ads.DisableInterstitialAds();
    ads.ShowInterstitial();
    // The second cooldown counts from the enabling call, not from the last ad shown, so its start
    // is taken right here.
    const float closed = engine.Time();
    ads.EnableInterstitialAds();
    RunUntil(closed + 39.0f);
    ads.ShowInterstitial();
    RunUntil(closed + 41.0f);
    ads.ShowInterstitial();
    EXPECT_EQ(shows, 2);

    // In order: 10 seconds after the start, 41 seconds after it, while the ad is open, 39 seconds
    // after the close and 41 seconds after it. Refused requests are recorded too.
    const std::vector<InterstitialRequest> expected{
        {false, false, true, false}, {true, false, true, true}, {false, false, true, false},
        {false, false, true, false}, {true, false, true, true}};
    EXPECT_EQ(ads.InterstitialRequests(), expected);
}

// Both ends of the range are allowed, so 3600 is taken and 3601 is not. The whole text must be a
// number, which rules out 3s even though it begins with one. The texts nan and inf are readable as
// floats by the C library, so they need a refusal of their own.
TEST(AdsCooldownSetting, ANumberOfSecondsFromZeroToAnHourIsTakenAnythingElseKeepsTheDefault) {
    const struct {
        const char* setting;
        float seconds;
    } cases[] = {{nullptr, 40.0f}, {"", 40.0f},     {"3", 3.0f},    {"0", 0.0f},     {"2.5", 2.5f},
                 {"3600", 3600.0f}, {"3601", 40.0f}, {"-1", 40.0f},  {"3s", 40.0f},   {"soon", 40.0f},
                 {"nan", 40.0f},    {"inf", 40.0f}};
    for (const auto& c : cases)
        EXPECT_EQ(AdsController::CooldownSeconds(c.setting), c.seconds) << (c.setting ? c.setting : "(unset)");
}

TEST_F(AdsControllerTest, TheCooldownSettingShortensTheWaitAfterStart) {
    // Must be set before LoadGame. It is removed again straight after, yet the 3 second wait still
    // holds, which shows that the value is read once at start-up.
    setenv(Config::Interstitial_Cooldown_Setting, "3", 1);
    AdsController& ads = LoadGame();
    unsetenv(Config::Interstitial_Cooldown_Setting);
    ads.interstitial = std::make_unique<LoadedInterstitial>(shows);
    const float started = engine.Time();
    RunUntil(started + 2.5f);
    ads.ShowInterstitial();
    RunUntil(started + 3.5f);
    ads.ShowInterstitial();
    EXPECT_EQ(shows, 1);
    // The request 2.5 seconds after the start is refused and the one at 3.5 seconds shows the ad.
    EXPECT_EQ(ads.InterstitialRequests(),
              (std::vector<InterstitialRequest>{{false, false, true, false}, {true, false, true, true}}));
}

// This engine has no ad network and the test assigns no adapter, so the cooldown ends with nothing
// to show. The request must still be handled and recorded.
TEST_F(AdsControllerTest, WithoutAnAdapterNothingIsShownAfterTheCooldown) {
    AdsController& ads = LoadGame();
    RunUntil(engine.Time() + 41.0f);
    ads.ShowInterstitial();
    EXPECT_EQ(ads.InterstitialRequests(), (std::vector<InterstitialRequest>{{true, false, false, false}}));
    EXPECT_EQ(log.Count(LogLevel::Info, "KVD True False False"), 1);
}

TEST_F(AdsControllerTest, RemovedAdsNeverShowAnInterstitial) {
    // Stored before the facade starts, as it would be for a player who removed ads in an earlier
    // run.
    UserData::SetRemoveAds(1);
    AdsController& ads = LoadGame();
    RunUntil(engine.Time() + 41.0f);
    ads.ShowInterstitial();
    // The first word stays False even after 41 seconds: with ads removed, the end of the cooldown
    // grants no permission.
    EXPECT_EQ(log.Count(LogLevel::Info, "KVD False True False"), 1);
    EXPECT_EQ(ads.InterstitialRequests(), (std::vector<InterstitialRequest>{{false, true, false, false}}));
}

TEST_F(AdsControllerTest, FacadeBroughtInByAReloadRemovesItselfBeforeStarting) {
    AdsController& first = LoadGame();
    first.LogEvent("RETRY_STAGE_3");
    engine.LoadScene("Game");
    engine.Frame(kAdsFrame);
    engine.Frame(kAdsFrame);
    EXPECT_EQ(engine.CountObjectsOfType<AdsController>(), 1);
    // The same address as before the reload, so the first facade outlives its scene and keeps its
    // event list; the newcomer is the one that goes.
    EXPECT_EQ(AdsController::Instance(), &first);
    EXPECT_EQ(analytics->ChecksStarted(), 1) << "the copy's start-up never ran";
    EXPECT_EQ(first.LoggedEvents(), std::vector<std::string>{"RETRY_STAGE_3"});
}

TEST(ConfigTest, TheGamesPackageIsTheOneTheDefaultServicesReport) {
    // Passing null selects the default services, so the result does not depend on services another
    // test may have set.
    Native::SetServices(nullptr);
    EXPECT_EQ(Native::Services().AppPackageId(), Config::Package);
}

// The facade with the game's own ad network attached, as in the game.
struct AdsWithNetworkTest : AdsControllerTest {
    void SetUp() override {
        AdsControllerTest::SetUp();
        // The network has to exist before LoadGame, because the facade creates its adapters during
        // start-up. It is built from the settings member, so a derived fixture must change that
        // before calling this SetUp.
        network = &engine.AddSystem<HouseAdNetwork>(engine, settings);
    }
    // Runs frames until the worker's answers to every load asked for so far are in.
    void Settle() {
        // Sleeping gives the worker real time and the frame lets its answers in. The number of
        // requests is read again on every turn, so reloads started by a failure are waited for as
        // well. The limit of 200 turns keeps a stuck load from hanging the test, and each turn
        // also moves game time on by 0.1 seconds.
        for (int i = 0; i < 200 && network->LoadsCompleted() < network->LoadsRequested(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            engine.Frame(kAdsFrame);
        }
        ASSERT_EQ(network->LoadsCompleted(), network->LoadsRequested());
    }

    HouseAdSettings settings;
    HouseAdNetwork* network = nullptr;
};

TEST_F(AdsWithNetworkTest, StartUpCreatesBannerInterstitialAndHiddenRectangle) {
    AdsController& ads = LoadGame();
    Settle();
    EXPECT_TRUE(network->IsInitialized());
    EXPECT_NE(ads.banner, nullptr);
    EXPECT_NE(ads.interstitial, nullptr);
    EXPECT_NE(ads.rectangle, nullptr);
    // Start-up makes no video adapter, so the video test assigns one itself.
    EXPECT_EQ(ads.video, nullptr);
    EXPECT_EQ(network->LoadsRequested(), 3);
    EXPECT_EQ(network->InlineOnScreen(AdSize::SmartBanner), 1) << "a loaded banner shows at once";
    EXPECT_EQ(network->InlineOnScreen(AdSize::MediumRectangle), 0) << "the rectangle loads hidden";
    ads.ShowRectangle(true);
    EXPECT_EQ(network->InlineOnScreen(AdSize::MediumRectangle), 1);
    ads.ShowRectangle(false);
    ads.ShowBanner(false);
    EXPECT_EQ(network->InlineOnScreen(AdSize::MediumRectangle), 0);
    EXPECT_EQ(network->InlineOnScreen(AdSize::SmartBanner), 0);
    // Both calls are recorded in order, apart from what the network then shows.
    EXPECT_EQ(ads.RectangleRequests(), (std::vector<bool>{true, false}));
}

TEST_F(AdsWithNetworkTest, CooldownCycleThroughTheNetworksInterstitial) {
    AdsController& ads = LoadGame();
    Settle();
    // Settling may already have used up to 20 seconds of the first cooldown. The check 10 seconds
    // from here still falls well inside the 40 seconds.
    const float started = engine.Time();
    RunUntil(started + 10.0f);
    ads.ShowInterstitial();
    EXPECT_FALSE(network->IsFullScreenShowing());
    EXPECT_EQ(log.Count(LogLevel::Info, "KVD False False True"), 1);

    RunUntil(started + 41.0f);
    ads.ShowInterstitial();
    ASSERT_TRUE(network->IsFullScreenShowing());
    EXPECT_FALSE(ads.interstitial->CanShow()) << "the shown ad is used up";
    // Opening took the permission away: a second request while it is up shows nothing.
    ads.ShowInterstitial();
    // The last word is False as well, because the adapter's single loaded ad is the one on screen.
    EXPECT_EQ(log.Count(LogLevel::Info, "KVD False False False"), 1);

    // Escape (the controller's B) closes it; the close starts the cooldown and the next load.
    InputEvent escape;
    escape.kind = InputEvent::Kind::KeyDown;
    escape.key = KeyCode::Escape;
    // A true result means that the network used the key press itself.
    EXPECT_TRUE(network->Take(escape));
    engine.Frame(kAdsFrame);
    EXPECT_FALSE(network->IsFullScreenShowing());
    Settle();
    const float closed = engine.Time();
    EXPECT_TRUE(ads.interstitial->CanShow()) << "the next interstitial loaded after the close";

    RunUntil(closed + 39.0f);
    ads.ShowInterstitial();
    EXPECT_FALSE(network->IsFullScreenShowing());
    RunUntil(closed + 41.0f);
    ads.ShowInterstitial();
    EXPECT_TRUE(network->IsFullScreenShowing());
    ASSERT_NE(network->CloseButton(), nullptr);
    // Closing by the button takes effect within the click, with no frame in between.
    EXPECT_TRUE(network->CloseButton()->Click());
    EXPECT_FALSE(network->IsFullScreenShowing());
    // Two refusals by the cooldown, one request while the ad was up and two shown ads, which match
    // the two fully permitted log lines below.
    EXPECT_EQ(ads.InterstitialRequests().size(), 5u);
    EXPECT_EQ(log.Count(LogLevel::Info, "KVD True False True"), 2);
}

TEST_F(AdsWithNetworkTest, RemovedAdsRequestNothing) {
    UserData::SetRemoveAds(1);
    AdsController& ads = LoadGame();
    RunUntil(engine.Time() + 41.0f);
    ads.ShowRectangle(true);
    ads.ShowBanner(true);
    ads.ShowInterstitial();
    // With the removal flag stored, start-up does not even initialize the network, so no load is
    // ever requested and the show calls have no adapters to act on.
    EXPECT_EQ(network->LoadsRequested(), 0);
    EXPECT_FALSE(network->IsInitialized());
    EXPECT_EQ(ads.banner, nullptr);
    EXPECT_EQ(log.Count(LogLevel::Info, "KVD False True False"), 1);
}

TEST_F(AdsWithNetworkTest, RemovingAdsForGoodHidesThemAndIsStored) {
    AdsController& ads = LoadGame();
    Settle();
    ads.ShowRectangle(true);
    ads.RemoveAdsForGood();
    // Written to the user data, so the next start-up finds it, and the ads already on screen are
    // hidden at once.
    EXPECT_EQ(UserData::RemoveAds(), 1);
    EXPECT_EQ(network->InlineOnScreen(AdSize::SmartBanner), 0);
    EXPECT_EQ(network->InlineOnScreen(AdSize::MediumRectangle), 0);
    // A later request to show the banner must not bring it back.
    ads.ShowBanner(true);
    EXPECT_EQ(network->InlineOnScreen(AdSize::SmartBanner), 0);
}

TEST_F(AdsWithNetworkTest, HideAllAdsStopsLaterRequestsButLeavesWhatIsUp) {
    AdsController& ads = LoadGame();
    Settle();
    ads.HideAllAds();
    // This differs from RemoveAdsForGood, which takes down what is visible: the banner stays up
    // and just the later rectangle request is ignored.
    EXPECT_EQ(network->InlineOnScreen(AdSize::SmartBanner), 1);
    ads.ShowRectangle(true);
    EXPECT_EQ(network->InlineOnScreen(AdSize::MediumRectangle), 0);
}

TEST_F(AdsWithNetworkTest, DuplicateFacadeRequestsNoAds) {
    LoadGame();
    Settle();
    engine.LoadScene("Game");
    engine.Frame(kAdsFrame);
    engine.Frame(kAdsFrame);
    // Still the three loads of the first facade; a duplicate that got as far as starting would
    // have doubled them to six.
    EXPECT_EQ(network->LoadsRequested(), 3);
    EXPECT_EQ(log.Count(LogLevel::Info, "KVD ad network started"), 1);
}

// The reload rule: each adapter retries a failed load at once, three times in the whole run.
struct AdapterReloadTest : AdsWithNetworkTest {
    void SetUp() override {
        // Set before the base SetUp builds the network from these settings. The count is far above
        // the 12 loads the test makes, so no load succeeds.
        settings.forcedFailures = 1000;
        AdsWithNetworkTest::SetUp();
    }
};

TEST_F(AdapterReloadTest, EveryAdapterRetriesThreeTimesAndLogsEachFailure) {
    AdsController& ads = LoadGame();
    Settle();
    EXPECT_EQ(network->LoadsRequested(), 12) << "three adapters, one load and three reloads each";
    // Four lines per adapter: the first load and its three reloads each log their own failure.
    EXPECT_EQ(log.Count(LogLevel::Info, "KVD Banner failed to load: Forced failure"), 4);
    EXPECT_EQ(log.Count(LogLevel::Info, "KVD rect failed to load: Forced failure"), 4);
    EXPECT_EQ(log.Count(LogLevel::Info, "KVD interstitial failed to load: Forced failure"), 4);
    EXPECT_FALSE(ads.interstitial->CanShow());
    EXPECT_EQ(network->InlineOnScreen(AdSize::SmartBanner), 0);
}

TEST_F(AdsControllerTest, BannerFailingTwiceIsShownOnTheThirdLoad) {
    HouseAdSettings scripted;
    // One letter answers one load, in order: F fails, F fails, S succeeds. The final F is left
    // over, because a successful load starts no reload. The facade is never loaded here, so the
    // banner alone uses up the letters.
    scripted.outcomes = "FFSF";
    auto& network = engine.AddSystem<HouseAdNetwork>(engine, scripted);
    AdmobBanner banner(network);
    for (int i = 0; i < 200 && network.LoadsCompleted() < 3; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        engine.Frame(kAdsFrame);
    }
    EXPECT_EQ(network.LoadsRequested(), 3);
    EXPECT_EQ(network.InlineOnScreen(AdSize::SmartBanner), 1);
    // Counts the retries and not the first attempt, so three loads make two.
    EXPECT_EQ(banner.ReloadCount(), 2);
    EXPECT_EQ(log.Count(LogLevel::Info, "KVD Banner failed to load"), 2);
}

TEST_F(AdsWithNetworkTest, RewardedVideoRewardsBeforeItsCloseAndClearsTheFlagAfterwards) {
    AdsController& ads = LoadGame();
    // Assigned before Settle, so that the video's own load is waited for along with those of
    // start-up.
    ads.video = std::make_unique<AdmobVideo>(*network);
    Settle();
    // The facade holds the video by its base type, and the completion flag is read through the
    // concrete adapter.
    auto& video = static_cast<AdmobVideo&>(*ads.video);
    ASSERT_TRUE(ads.CanShowRewardVideo());
    ads.ShowRewardVideo();
    ASSERT_TRUE(network->IsFullScreenShowing());
    EXPECT_FALSE(network->CloseButton()->IsEnabled()) << "a video cannot be closed before it ends";
    RunUntil(engine.Time() + HouseAdNetwork::kVideoSeconds + 0.2f);
    EXPECT_TRUE(video.IsComplete());
    EXPECT_TRUE(network->CloseFullScreen());
    // A quarter frame moves the clock by 0.025 seconds, inside the 0.1 seconds for which the flag
    // outlives the close. A full frame would land on the limit itself.
    engine.Frame(kAdsFrame / 4);
    EXPECT_TRUE(video.IsComplete()) << "true until 0.1 s after the close";
    RunUntil(engine.Time() + 0.15f);
    EXPECT_FALSE(video.IsComplete());
    Settle();
    EXPECT_TRUE(ads.CanShowRewardVideo()) << "the next video loaded after the close";
}

// The base classes can be created as they are and answer no, so an adapter that does not override
// CanShow offers no ad.
TEST(AdBasesTest, BasesHaveNothingToShow) {
    EXPECT_FALSE(InterstitialAdsController().CanShow());
    EXPECT_FALSE(VideoAdsController().CanShow());
}

}  // namespace
}  // namespace quorvale
