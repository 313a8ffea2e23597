// A guest stage (a share code's, the daily one) is played in place of the chosen stage, and its
// clear is shown but leaves the progress of the shipped stages as it was.
#include "game/GameHarness.h"
#include "progress/StageRecords.h"
#include "progress/UserData.h"
#include "puzzle/GameController.h"
#include "services/SocialController.h"
#include "services/Ultility.h"
#include "support/TempDir.h"
#include "support/StageSketch.h"

#include <gtest/gtest.h>

namespace quorvale::test {
namespace {

struct GuestStage {
    explicit GuestStage(const std::vector<std::string>& rows) {
        std::string error;
        GameController::SetGuestStage(std::make_shared<const StageDataObject>(*StageDataObject::Decode(SketchStage(rows), error)));
    }
    ~GuestStage() { GameController::SetGuestStage(nullptr); }
};

TEST(GuestStage, ItIsPlayedInPlaceOfTheStageAndItsClearKeepsNoProgress) {
    GameHarness h;
    const GuestStage guest({"######", "#S..C#", "######"});
    // Stage 1's file would be the tutorial board; the guest is played instead.
    h.Load({"#####", "#SC.#", "#####"}, 1);
    EXPECT_EQ(h.Game().TargetCoin(), 1);
    EXPECT_EQ(h.PiecePosition(), glm::vec3(1, 1, 1));
    h.Swipe('R');
    h.RunSeconds(2.0f);
    EXPECT_EQ(h.Game().State(), GameController::StageState::Cleared);
    EXPECT_EQ(UserData::GetStageIsClear(1), 0);
    EXPECT_EQ(UserData::GetCurrentStage(), 1);
    EXPECT_EQ(StageRecords::BestTimeMs(1), 0);
}

TEST(GuestStage, ItsStarsUseTheBaseLimitsWhateverTheCurrentStage) {
    GameHarness h;
    const GuestStage guest({"######", "#S..C#", "######"});
    // Stage 60 would allow 5 s more for each star; a guest stage has no number.
    h.Load({"#####", "#SC.#", "#####"}, 60);
    h.RunSeconds(16.0f);
    h.Swipe('R');
    h.RunSeconds(2.0f);
    ASSERT_EQ(h.Game().State(), GameController::StageState::Cleared);
    EXPECT_GT(UserData::PlayTime, 15.0f);
    EXPECT_EQ(UserData::Rating, 2) << "past 15 s is two stars, as the editor says";
}

// The daily stage's clears keep the day's best on the player's own leaderboard: a slower clear
// leaves it, a faster one replaces it. Nothing of the shipped stages moves, and a guest stage set
// in between (a play-test) records nothing under the day.
TEST(GuestStage, TheDailyStagesClearKeepsTheDaysBestTimeOnly) {
    // Each scene's controller opens the board in the data folder.
    TempDir data;
    Ultility::SetDataFolder(data.Path());
    const std::shared_ptr<void> restore(nullptr, [](void*) {
        GameController::SetGuestDay("");
        Ultility::SetDataFolder({});
    });
    GameHarness h;
    const GuestStage guest({"######", "#S..C#", "######"});
    GameController::SetGuestDay("2026-12-26");
    const auto daily = GameController::CurrentGuestStage();
    auto clearAfter = [&h](float wait) {
        h.Load({"#####", "#SC.#", "#####"}, 3);
        h.RunSeconds(wait);
        h.Swipe('R');
        h.RunSeconds(2.0f);
        EXPECT_EQ(h.Game().State(), GameController::StageState::Cleared);
        return SocialController::Instance()->BestDailyTime("2026-12-26");
    };
    const auto first = clearAfter(3.0f);
    ASSERT_TRUE(first.has_value());
    EXPECT_GT(*first, 3.0);
    EXPECT_EQ(clearAfter(6.0f), first) << "a slower clear keeps the best";
    const auto faster = clearAfter(0.5f);
    ASSERT_TRUE(faster.has_value());
    EXPECT_LT(*faster, *first);

    GameController::SetGuestStage(std::make_shared<const StageDataObject>(*daily));
    EXPECT_EQ(GameController::GuestDay(), "") << "another stage, even a copy, is not the day's";
    EXPECT_EQ(clearAfter(0.0f), faster);
    GameController::SetGuestStage(daily);
    EXPECT_EQ(GameController::GuestDay(), "2026-12-26") << "the day's stage back (a play-test ended)";

    EXPECT_EQ(UserData::GetStageIsClear(3), 0);
    EXPECT_EQ(UserData::GetCurrentStage(), 3);
    EXPECT_EQ(StageRecords::BestTimeMs(3), 0);
    EXPECT_TRUE(SocialController::Instance()->Leaderboard().BestTimes().empty());
}

}  // namespace
}  // namespace quorvale::test
