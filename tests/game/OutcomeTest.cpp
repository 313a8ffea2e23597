/*
 * Plays small text boards to a clear or a loss and checks what follows: stored progress, sounds,
 * vibrations, panels, adverts, the rating question and the tutorial. A typical test loads a board,
 * swipes, steps until the stage is decided and then runs short spans of game time that end just
 * before and just after an expected event. UserData and the controllers reached through Instance()
 * are shared state, so values are read after the step that should have changed them. IsGameClear()
 * means that the stage is decided, and it turns true for a loss as well.
 */
#include "game/GameHarness.h"
#include "core/Stage.h"
#include "platform/native/HeadlessNativeServices.h"
#include "platform/render/Animator.h"
#include "progress/UserData.h"
#include "puzzle/GameController.h"
#include "puzzle/Player.h"
#include "screens/TutorialController.h"
#include "screens/UiController.h"
#include "services/AdsController.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace quorvale::test {
namespace {

using ::testing::ElementsAre;

// A corridor whose coins the first move right collects; the last one sits before the far wall.
const std::vector<std::string> kTwoCoinBoard = {
    "#######",
    "#S.C.C.#",
    "########",
};

// The first object speaks for the whole group. An empty group counts as hidden, which also keeps
// front() from being called on an empty vector.
bool Shown(const std::vector<SceneObject*>& group) { return !group.empty() && group.front()->ActiveSelf(); }

// The piece starts at x = 1 with coins at x = 3 and x = 5 and a wall at x = 7, so an undisturbed
// slide would end at x = 6. The second coin decides the stage before that.
TEST(Outcome, TheLastCoinMidSlideClearsAndStopsThePieceWhereItIs) {
    GameHarness h;
    h.Load(kTwoCoinBoard);
    h.Swipe('R');
    ASSERT_TRUE(h.GetEngine().Time() < 100);
    while (!h.Game().IsGameClear()) h.Step();
    EXPECT_EQ(h.Game().CurrentCoin(), 2);
    EXPECT_FALSE(h.Game().IsPlaying());
    // Taken in the very step that decides the stage, so the later comparisons show that neither
    // the clock nor the stored play time moved on afterwards.
    const float timer = h.Game().Timer();
    h.RunSeconds(0.1f);
    const glm::vec3 stopped = h.PiecePosition();
    EXPECT_LT(stopped.x, 6.0f) << "the slide towards x = 6 is stopped 0.075 s after the last coin";
    h.RunSeconds(0.5f);
    EXPECT_EQ(h.PiecePosition(), stopped);
    EXPECT_EQ(h.Game().Timer(), timer) << "the clock stops with the clear";
    EXPECT_TRUE(h.Piece().IsMoving()) << "the slide never completes";
    // ElementsAre checks order and count. An Idle here would mean that the slide had completed
    // after all.
    EXPECT_THAT(h.Triggers(), ElementsAre("Run", "Win"));
    EXPECT_EQ(UserData::PlayTime, timer);
    EXPECT_EQ(UserData::GetStageIsClear(2), 1);
    EXPECT_EQ(UserData::GetCurrentStage(), 3);
    // Status 2 marks the current stage. It passes to stage 3, and the cleared stage 2 drops to 1.
    EXPECT_EQ(UserData::GetStageStatus(3), 2);
    EXPECT_EQ(UserData::GetStageStatus(2), 1);
    EXPECT_EQ(UserData::GetStageRate(2), 3);
    EXPECT_THAT(AdsController::Instance()->LoggedEvents(), ElementsAre("CLEAR_STAGE_2"));
    EXPECT_THAT(h.Native().Vibrations(), ElementsAre(50, 50, 200));
    EXPECT_EQ(h.Swipe('L'), MoveResult::Ignored) << "input is closed once decided";
}

TEST(Outcome, TheClearPanelComesAtOneSecondAndTheInterstitialAtOneAndAHalf) {
    GameHarness h;
    h.Load(kTwoCoinBoard);
    h.Swipe('R');
    while (!h.Game().IsGameClear()) h.Step();
    UiController& ui = *UiController::Instance();
    // The checks fall at about 0.95, 1.05 and 1.55 seconds after the clear, on either side of the
    // panel's one second and just past the advert's one and a half.
    h.RunSeconds(0.95f);
    EXPECT_FALSE(Shown(ui.Clear));
    EXPECT_TRUE(Shown(ui.Game));
    h.RunSeconds(0.1f);
    EXPECT_TRUE(Shown(ui.Clear));
    EXPECT_FALSE(Shown(ui.Game));
    EXPECT_TRUE(AdsController::Instance()->InterstitialRequests().empty());
    h.RunSeconds(0.5f);
    EXPECT_EQ(AdsController::Instance()->InterstitialRequests().size(), 1u);
}

// The piece slides from x = 1 to x = 3, and the floors it leaves at x = 1 and x = 2 turn into
// walls. At x = 3 it then has walls on the right, above, below and, newly, on the left, with the
// coin at x = 2 out of reach.
TEST(Outcome, ABoxedInPieceLosesAndThePanelsFollow) {
    GameHarness h;
    h.Load({
        "#####",
        "##C##",
        "#S..#",
        "#####",
    });
    h.Swipe('R');
    ASSERT_TRUE(h.RunUntilSettled());
    // Measured from the moment the slide settles. The loss comes half a second later, and the
    // tolerance of 0.02 is a little more than one frame of 1/60 s.
    const float testedAt = h.Now();
    UiController& ui = *UiController::Instance();
    while (!h.Game().IsGameClear()) h.Step();
    EXPECT_NEAR(h.Now() - testedAt, 0.5f, 0.02f);
    EXPECT_FALSE(h.Game().IsPlaying());
    // A loss still stores the play time, because the game-over panel displays it. Stage progress
    // stays as it was.
    EXPECT_EQ(UserData::PlayTime, h.Game().Timer());
    EXPECT_EQ(UserData::GetCurrentStage(), 2) << "a loss writes no progress";
    EXPECT_EQ(UserData::GetStageIsClear(2), 0);
    EXPECT_THAT(h.Sounds(), ElementsAre("PlayLose"));
    h.RunSeconds(0.95f);
    EXPECT_FALSE(Shown(ui.Over));
    h.RunSeconds(0.1f);
    EXPECT_TRUE(Shown(ui.Over));
    EXPECT_TRUE(ui.IsGameOver());
    // The stage list is parked one panel width to the side, ready to slide in beside the game-over
    // panel.
    EXPECT_EQ(ui.Level.front()->GetTransform().LocalPosition().x, UiController::MOVE_DISTANCE);
    EXPECT_TRUE(AdsController::Instance()->InterstitialRequests().empty());
    h.RunSeconds(0.5f);
    EXPECT_EQ(AdsController::Instance()->InterstitialRequests().size(), 1u);
    // Idle comes from the slide completing. A clear in mid-slide gives Win in its place.
    EXPECT_THAT(h.Triggers(), ElementsAre("Run", "Idle")) << "a loss sets no trigger of its own";
}

struct DeadEndCase {
    const char* name;
    std::vector<std::string> rows;
    // Compared with IsGameClear(), which is also true after a loss. No case here collects its
    // coin, so true can only mean lost.
    bool loses;
};

class DeadEnd : public ::testing::TestWithParam<DeadEndCase> {};

TEST_P(DeadEnd, OnlyWallsOnAllFourSidesLose) {
    GameHarness h;
    h.Load(GetParam().rows);
    h.Swipe('R');
    // Long enough for the two-cell slide and the half second before a loss is declared.
    h.RunSeconds(1.5f);
    EXPECT_EQ(h.Game().IsGameClear(), GetParam().loses);
}

// Every case ends its slide at x = 3 and differs from Walls in one neighbour: a rock above, a
// portal above, or nothing on the right. One side that is not a wall is enough to prevent the
// loss.
INSTANTIATE_TEST_SUITE_P(Sides, DeadEnd,
                         ::testing::Values(DeadEndCase{"Walls", {"#####", "##C##", "#S..#", "#####"}, true},
                                           DeadEndCase{"RockBeside", {"######", "##CR##", "#S..##", "######"}, false},
                                           DeadEndCase{"PortalBeside", {"######", "##Cp##", "#S..##", "######"},
                                                       false},
                                           // Past the corridor's end lies nothing within one unit.
                                           DeadEndCase{"NothingBeside", {"#####", "##C##", "#S.. ", "#####"},
                                                       false}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(Outcome, StarsFollowThePlayTime) {
    struct Case {
        int stage;
        float seconds;
        int stars;
    };
    // The limits are inclusive: at stage 12, 15.0 s still earns three stars and 15.01 s earns two,
    // while 30.0 s keeps two and 30.5 s drops to one. Stage 51 has wider limits, so 20 s gives
    // three stars there but only two at stage 50.
    for (const Case& c : {Case{12, 15.0f, 3}, Case{12, 15.01f, 2}, Case{12, 30.0f, 2}, Case{12, 30.5f, 1},
                          Case{51, 20.0f, 3}, Case{51, 35.0f, 2}, Case{50, 20.0f, 2}, Case{STAGE_COUNT, 400.0f, 1}})
        EXPECT_EQ(GameController::RatingFor(c.stage, c.seconds), c.stars) << c.stage << " at " << c.seconds;
}

TEST(Outcome, TenthStagesAskForARatingUntilDeclined) {
    GameHarness h;
    h.Load(kTwoCoinBoard, 10);
    h.Swipe('R');
    // One second covers the slide, the last coin and the question that follows it.
    h.RunSeconds(1.0f);
    ASSERT_EQ(h.Native().Alerts().size(), 1u);
    const ShownAlert& alert = h.Native().Alerts().front();
    EXPECT_EQ(alert.title, "Quorvale");
    EXPECT_EQ(alert.message,
              "If you enjoy playing Quorvale, please take a moment to rate it. Thanks for your support !");
    EXPECT_EQ(alert.positive, "Rate");
    EXPECT_EQ(alert.negative, "No Thanks !");
    EXPECT_EQ(alert.neutral, "Later");
    EXPECT_EQ(UserData::GetCurrentStage(), 11) << "the game does not wait for the answer";

    ASSERT_TRUE(h.Native().AnswerAlert(AlertButton::Negative));
    // The answer takes effect while frames run, so some time passes before the stored choice is
    // read.
    h.RunSeconds(0.1f);
    EXPECT_TRUE(UserData::WontShowRateDialog());

    h.Load(kTwoCoinBoard, 20);
    h.Swipe('R');
    h.RunSeconds(1.0f);
    // The list keeps alerts that have been answered. A size that stays at 1 after stage 20
    // therefore means that no second question was shown.
    EXPECT_EQ(h.Native().Alerts().size(), 1u) << "never again after No Thanks !";
}

TEST(Outcome, RateOpensTheGamesStorePageAndLaterChangesNothing) {
    GameHarness h;
    h.Load(kTwoCoinBoard, 30);
    h.Swipe('R');
    h.RunSeconds(1.0f);
    ASSERT_TRUE(h.Native().AnswerAlert(AlertButton::Positive));
    h.RunSeconds(0.1f);
    ASSERT_EQ(h.Native().OpenedPages().size(), 1u);
    EXPECT_EQ(h.Native().OpenedPages().front().target, "com.morbrant.Quorvale");

    // Stage 40 asks again although stage 30 was answered with Rate, so only No Thanks ! ends the
    // questions.
    h.Load(kTwoCoinBoard, 40);
    h.Swipe('R');
    h.RunSeconds(1.0f);
    ASSERT_TRUE(h.Native().AnswerAlert(AlertButton::Neutral));
    h.RunSeconds(0.1f);
    EXPECT_FALSE(UserData::WontShowRateDialog());
    // The single page is still the one opened by Rate at stage 30. Later opens none and does not
    // set the flag that stops the dialog.
    EXPECT_EQ(h.Native().OpenedPages().size(), 1u);
}

TEST(Outcome, TheCurrentStageAdvancesAndStaysAtTheLast) {
    // A new harness for each pass, with the stage before the last and then the last itself. The
    // first advances by one. The second has nowhere to go, so it remains the current stage with
    // status 2.
    for (const auto& [stage, next] : {std::pair{STAGE_COUNT - 1, STAGE_COUNT}, std::pair{STAGE_COUNT, STAGE_COUNT}}) {
        GameHarness h;
        h.Load(kTwoCoinBoard, stage);
        h.Swipe('R');
        h.RunSeconds(1.0f);
        EXPECT_EQ(UserData::GetCurrentStage(), next);
        EXPECT_EQ(UserData::GetStageStatus(next), 2);
        EXPECT_TRUE(h.Native().Alerts().empty()) << "the last two are no tenth stages";
    }
}

TEST(Outcome, AStageWithoutCoinsIsNeverCleared) {
    GameHarness h;
    h.Load({"#####", "#S..#", "#####"});
    // With no coins the target is 0, which the count of collected coins equals from the start. A
    // bare comparison of the two would clear the stage before a move was made.
    EXPECT_EQ(h.Game().TargetCoin(), 0);
    h.Swipe('R');
    h.RunSeconds(0.6f);
    EXPECT_FALSE(h.Game().IsGameClear() && h.Game().CurrentCoin() == 0 && h.Game().IsPlaying());
    EXPECT_EQ(UserData::GetStageIsClear(2), 0);
}

TEST(Outcome, LeavingTheSceneCancelsWhatWasPending) {
    GameHarness h;
    h.Load(kTwoCoinBoard);
    h.Swipe('R');
    while (!h.Game().IsGameClear()) h.Step();
    // Reloaded right after the clear, while the panel (due at 1 s) and the advert (due at 1.5 s)
    // are still waiting. Two seconds in the new scene would show either of them if it had
    // survived.
    h.Reload();
    h.RunSeconds(2.0f);
    EXPECT_TRUE(AdsController::Instance()->InterstitialRequests().empty());
    // Fetched again after the reload, because the controller belongs to the scene that was
    // replaced.
    EXPECT_FALSE(Shown(UiController::Instance()->Clear));
}

TEST(Tutorial, StageOneShowsItsStepsAsThePieceSlides) {
    GameHarness h;
    h.Load({
        "#######",
        "#C#####",
        "#....##",
        "#S.#.C#",
        "#######",
    }, 1, false);
    UiController& ui = *UiController::Instance();
    // The board was loaded with play held back, so the test opens play itself and can time the
    // tutorial from here.
    h.Game().StartGame();
    // The two spans end at 0.70 s and 0.76 s, on either side of the moment when play opens and the
    // tutorial appears.
    h.RunSeconds(0.7f);
    EXPECT_FALSE(ui.Tutorial->ActiveSelf());
    h.RunSeconds(0.06f);
    EXPECT_TRUE(ui.Tutorial->ActiveSelf()) << "shown when play opens";
    TutorialController& tutorial = *TutorialController::Instance();
    EXPECT_EQ(&tutorial.Object(), ui.Tutorial);
    // The piece goes up from (1, 1) to (1, 3). Once it settles, the first gesture gives way to the
    // second and the step count becomes 1.
    h.Swipe('U');
    h.RunUntilSettled();
    EXPECT_EQ(tutorial.Step(), 1);
    EXPECT_FALSE(tutorial.Gesture[0]->ActiveSelf());
    EXPECT_TRUE(tutorial.Gesture[1]->ActiveSelf());
    EXPECT_TRUE(tutorial.Texture[1]->ActiveSelf());
}

TEST(Tutorial, OtherStagesNeverShowIt) {
    GameHarness h;
    h.Load(kTwoCoinBoard, 2);
    // Stage 1 shows its tutorial within 0.76 s of the start, so a full second leaves room for one
    // to appear here by mistake.
    h.RunSeconds(1.0f);
    EXPECT_FALSE(UiController::Instance()->Tutorial->ActiveSelf());
}

}  // namespace
}  // namespace quorvale::test
