#include "platform/log/Log.h"
#include "platform/native/NativeServices.h"
#include "platform/native/RecordingAnalyticsBackend.h"
#include "platform/prefs/MemoryPreferenceStore.h"
#include "platform/runtime/Engine.h"
#include "progress/UserData.h"
#include "services/AdsController.h"
#include "services/Config.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace quorvale {
namespace {

constexpr float kFrame = 0.1f;

// An interstitial adapter whose ad is always loaded; it counts the ads it was asked to show.
class LoadedInterstitial : public InterstitialAdsController {
public:
    explicit LoadedInterstitial(int& shows) : _shows(shows) {}
    void ShowAds() override { ++_shows; }
    bool CanShow() const override { return true; }

private:
    int& _shows;
};

struct AdsControllerTest : ::testing::Test {
    void SetUp() override {
        UserData::SetStore(std::make_shared<MemoryPreferenceStore>());
        auto owned = std::make_unique<RecordingAnalyticsBackend>();
        analytics = owned.get();
        Analytics::SetBackend(std::move(owned));
        engine.RegisterScene("Game", [](Scene&) {
            Engine::Current()->CreateObject("AdsController").AddComponent<AdsController>();
        });
    }
    void TearDown() override {
        Analytics::SetBackend(nullptr);
        UserData::SetStore(nullptr);
    }

    AdsController& LoadGame() {
        engine.LoadScene("Game");
        engine.Frame(kFrame);
        AdsController* ads = AdsController::Instance();
        EXPECT_NE(ads, nullptr);
        return *ads;
    }
    // Runs frames until `seconds` of game time have passed since the facade started.
    void RunUntil(float seconds) {
        while (engine.Time() < seconds + kFrame / 2) engine.Frame(kFrame);
    }

    Engine engine;
    LogCapture log;
    RecordingAnalyticsBackend* analytics = nullptr;
    int shows = 0;
};

TEST_F(AdsControllerTest, EventsBeforeTheAnalyticsCheckCompletesAreDroppedForGood) {
    analytics->SetCheckResult(std::nullopt);
    AdsController& ads = LoadGame();
    ads.LogEvent("Title_Ranking");

    std::thread clientThread([this] { EXPECT_TRUE(analytics->CompleteCheck({0, "Available"})); });
    clientThread.join();
    engine.Frame(kFrame);
    ads.LogEvent("CLEAR_STAGE_12");

    EXPECT_EQ(analytics->Events(), std::vector<std::string>{"CLEAR_STAGE_12"});
    EXPECT_EQ(ads.LoggedEvents(), (std::vector<std::string>{"Title_Ranking", "CLEAR_STAGE_12"}));
    EXPECT_EQ(log.Count(LogLevel::Info, "KVD event Title_Ranking dropped"), 1);
}

TEST_F(AdsControllerTest, FailedAnalyticsCheckLogsAnErrorAndDropsEveryEvent) {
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
    const float started = engine.Time();

    RunUntil(started + 10.0f);
    ads.ShowInterstitial();
    EXPECT_EQ(shows, 0);
    EXPECT_EQ(log.Count(LogLevel::Info, "KVD False False True"), 1);

    RunUntil(started + 41.0f);
    ads.ShowInterstitial();
    EXPECT_EQ(shows, 1);
    EXPECT_EQ(log.Count(LogLevel::Info, "KVD True False True"), 1);

    // The adapter disables interstitials when one opens and starts a new cooldown when it closes.
    ads.DisableInterstitialAds();
    ads.ShowInterstitial();
    const float closed = engine.Time();
    ads.EnableInterstitialAds();
    RunUntil(closed + 39.0f);
    ads.ShowInterstitial();
    RunUntil(closed + 41.0f);
    ads.ShowInterstitial();
    EXPECT_EQ(shows, 2);

    const std::vector<InterstitialRequest> expected{
        {false, false, true, false}, {true, false, true, true}, {false, false, true, false},
        {false, false, true, false}, {true, false, true, true}};
    EXPECT_EQ(ads.InterstitialRequests(), expected);
}

TEST_F(AdsControllerTest, WithoutAnAdapterNothingIsShownAfterTheCooldown) {
    AdsController& ads = LoadGame();
    RunUntil(engine.Time() + 41.0f);
    ads.ShowInterstitial();
    EXPECT_EQ(ads.InterstitialRequests(), (std::vector<InterstitialRequest>{{true, false, false, false}}));
    EXPECT_EQ(log.Count(LogLevel::Info, "KVD True False False"), 1);
}

TEST_F(AdsControllerTest, RemovedAdsNeverShowAnInterstitial) {
    UserData::SetRemoveAds(1);
    AdsController& ads = LoadGame();
    RunUntil(engine.Time() + 41.0f);
    ads.ShowInterstitial();
    EXPECT_EQ(log.Count(LogLevel::Info, "KVD False True False"), 1);
    EXPECT_EQ(ads.InterstitialRequests(), (std::vector<InterstitialRequest>{{false, true, false, false}}));
}

TEST_F(AdsControllerTest, FacadeBroughtInByAReloadRemovesItselfBeforeStarting) {
    AdsController& first = LoadGame();
    first.LogEvent("RETRY_STAGE_3");
    engine.LoadScene("Game");
    engine.Frame(kFrame);
    engine.Frame(kFrame);
    EXPECT_EQ(engine.CountObjectsOfType<AdsController>(), 1);
    EXPECT_EQ(AdsController::Instance(), &first);
    EXPECT_EQ(analytics->ChecksStarted(), 1) << "the copy's start-up never ran";
    EXPECT_EQ(first.LoggedEvents(), std::vector<std::string>{"RETRY_STAGE_3"});
}

TEST(ConfigTest, TheGamesPackageIsTheOneTheDefaultServicesReport) {
    Native::SetServices(nullptr);
    EXPECT_EQ(Native::Services().AppPackageId(), Config::Package);
}

}  // namespace
}  // namespace quorvale
