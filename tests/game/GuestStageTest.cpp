// A guest stage (a share code's, the daily one) is played in place of the chosen stage, and its
// clear is shown but leaves the progress of the shipped stages as it was.
#include "game/GameHarness.h"
#include "progress/StageRecords.h"
#include "progress/UserData.h"
#include "puzzle/GameController.h"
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

}  // namespace
}  // namespace quorvale::test
