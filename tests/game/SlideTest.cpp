/*
 * Checks how the piece slides, turns and is stopped, and how gestures become moves. The first
 * tests swipe on a short corridor and compare position, triggers and added walls as game time
 * runs. The later ones queue raw touch and pointer events, stepping a frame between press and
 * release, and read the harness's list of move results. The last suite needs no board: it hands
 * four numbers straight to Player::ChooseMove to pin down how ties are settled.
 */
#include "game/GameHarness.h"
#include "support/TestName.h"
#include "platform/native/HeadlessNativeServices.h"
#include "platform/render/Animator.h"
#include "progress/UserData.h"
#include "puzzle/GameController.h"
#include "puzzle/Player.h"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace quorvale::test {
namespace {

using ::testing::ElementsAre;

// The coin in the corner keeps these boards from being cleared by the moves under test.
const std::vector<std::string> kCorridor = {
    "######",
    "#C####",
    "#S..##",
    "######",
};

// The piece goes from x = 1 to x = 3, where the wall at x = 4 stops it. Arrival and the end of the
// move are separate moments, 0.4 s and 0.5 s after the swipe, and code that waits for the piece
// must wait for the second. The single Idle shows that the end is not signalled twice.
TEST(Slide, ToAWallRunsThenIdlesAndEndsOnce) {
    GameHarness h;
    h.Load(kCorridor);
    EXPECT_EQ(h.Swipe('R'), MoveResult::Slide);
    EXPECT_TRUE(h.Piece().IsMoving());
    h.RunSeconds(0.4f);  // two cells at 0.2 s each
    EXPECT_EQ(h.PiecePosition(), glm::vec3(3, 1, 1));
    EXPECT_TRUE(h.Piece().IsMoving()) << "the move ends 0.1 s after arrival";
    h.RunSeconds(0.1f);
    EXPECT_FALSE(h.Piece().IsMoving());
    EXPECT_THAT(h.Triggers(), ElementsAre("Run", "Idle"));
    // The heading is kept on the child that carries the Animator, not on the piece's own object;
    // facing right is a yaw of 90 degrees.
    EXPECT_EQ(h.Piece().Object().GetComponentInChildren<Animator>()->Object().GetTransform().LocalEulerAngles().y,
              90.0f);
}

// A slide from x = 1 to x = 3 turns the two cells it left, 1 and 2, into walls. The cell it stands
// on stays floor, hence two walls and not three.
TEST(Slide, LeftTilesBecomeWallsThatStopTheNextSlide) {
    GameHarness h;
    h.Load(kCorridor);
    h.Swipe('R');
    h.RunUntilSettled();
    EXPECT_TRUE(h.HasWallAt(1, 1));
    EXPECT_TRUE(h.HasWallAt(2, 1));
    EXPECT_EQ(h.Game().WallsAdded().size(), 2u);
    // The wall now standing where the floor fell stops the slide back: a blocked turn.
    EXPECT_EQ(h.Swipe('L'), MoveResult::Blocked);
    EXPECT_EQ(h.PiecePosition(), glm::vec3(3, 1, 1));
}

TEST(Slide, ABlockedTurnOnlyTurnsAndVibrates) {
    GameHarness h;
    h.Load(kCorridor);
    EXPECT_EQ(h.Swipe('D'), MoveResult::Blocked);
    EXPECT_FALSE(h.Piece().IsMoving());
    EXPECT_TRUE(h.Triggers().empty());
    EXPECT_THAT(h.Native().Vibrations(), ElementsAre(50));
    // The turn is given time to play out before the yaw is read.
    h.RunSeconds(0.3f);
    const auto* model = h.Piece().Object().GetComponentInChildren<Animator>();
    // 180 and -180 degrees are the same heading, so the sign is dropped before comparing.
    EXPECT_NEAR(std::abs(model->Object().GetTransform().LocalEulerAngles().y), 180.0f, 1e-3);
    // Nothing was marked: the tile under the piece does not retire.
    EXPECT_TRUE(h.Game().WallsAdded().empty());
}

// A letter key and an arrow key both give moves. The second one is refused as Ignored, not
// Blocked: the piece is still sliding, so the direction is not even tried.
TEST(Slide, KeysMoveThroughTheSameGuard) {
    GameHarness h;
    h.Load(kCorridor);
    EXPECT_EQ(h.Key(KeyCode::D), MoveResult::Slide);
    EXPECT_EQ(h.Key(KeyCode::Left), MoveResult::Ignored) << "no move while sliding";
    h.RunUntilSettled();
    EXPECT_EQ(h.PiecePosition(), glm::vec3(3, 1, 1));
}

// Loads without starting, then starts the game by hand. Input is still refused after 0.5 s and
// accepted after 0.8 s, so play opens somewhere between the two.
TEST(Slide, SwipesAreIgnoredBeforePlayOpens) {
    GameHarness h;
    h.Load(kCorridor, 2, false);
    h.Game().StartGame();
    h.RunSeconds(0.5f);
    EXPECT_EQ(h.Swipe('R'), MoveResult::Ignored);
    h.RunSeconds(0.3f);
    EXPECT_EQ(h.Swipe('R'), MoveResult::Slide);
}

TEST(Slide, ShortSwipesAndTapsDoNothing) {
    GameHarness h;
    h.Load(kCorridor);
    const glm::vec2 at(200, 300);
    h.GetInput().Queue(TouchAt(TouchPhase::Began, at));
    h.Step();
    // This gesture is 0.99 units long and must leave no entry in the move list. The next one is
    // exactly 1 unit, which puts the threshold between them and includes 1 itself.
    h.GetInput().Queue(TouchAt(TouchPhase::Ended, at + glm::vec2(0.99f, 0)));
    h.Step();
    h.GetInput().Queue(TouchAt(TouchPhase::Began, at));
    h.Step();
    h.GetInput().Queue(TouchAt(TouchPhase::Canceled, at + glm::vec2(1.0f, 0)));
    h.Step();
    // An assertion that stops the test, because back() on an empty list would be undefined.
    ASSERT_EQ(h.Moves().size(), 1u) << "one unit is enough, and a cancelled touch counts";
    EXPECT_EQ(h.Moves().back(), MoveResult::Slide);
}

TEST(Slide, ATouchAlsoReportedAsAPointerPressMovesOnce) {
    GameHarness h;
    h.Load({
        "#######",
        "#C#####",
        "#RS..##",
        "#######",
    });
    // An adjacent rock: the push leaves the piece free, so a second report of the gesture would
    // push the rock again if it got through.
    const glm::vec2 start(225, 400), end(125, 400);
    // Both reports of the press are queued before the same step, and likewise both reports of the
    // release, so the duplicates meet within one frame. The fromTouch mark tells these pointer
    // events from those of a real pointer.
    InputEvent down, up;
    down.kind = InputEvent::Kind::PointerDown;
    down.position = start;
    down.fromTouch = true;
    up.kind = InputEvent::Kind::PointerUp;
    up.position = end;
    up.fromTouch = true;
    h.GetInput().Queue(TouchAt(TouchPhase::Began, start));
    h.GetInput().Queue(down);
    h.Step();
    h.GetInput().Queue(TouchAt(TouchPhase::Ended, end));
    h.GetInput().Queue(up);
    h.Step();
    EXPECT_THAT(h.Moves(), ElementsAre(MoveResult::Push));
}

TEST(Slide, ThePointerAloneSwipesToo) {
    GameHarness h;
    h.Load(kCorridor);
    InputEvent down, up;
    down.kind = InputEvent::Kind::PointerDown;
    down.position = {100, 100};
    up.kind = InputEvent::Kind::PointerUp;
    // 200 units across and 20 along the other axis: the larger part decides, so this is a swipe to
    // the right.
    up.position = {300, 120};
    h.GetInput().Queue(down);
    h.Step();
    h.GetInput().Queue(up);
    h.Step();
    EXPECT_THAT(h.Moves(), ElementsAre(MoveResult::Slide));
}

TEST(Slide, OnlyTheFirstTouchCounts) {
    GameHarness h;
    h.Load(kCorridor);
    h.GetInput().Queue(TouchAt(TouchPhase::Began, {225, 400}, 0));
    h.GetInput().Queue(TouchAt(TouchPhase::Began, {100, 100}, 1));
    h.Step();
    // Finger 1 completes a whole swipe while finger 0 is still down. Finger 0 then lifts 100 units
    // to the right of where it landed, and that move must still be read.
    h.GetInput().Queue(TouchAt(TouchPhase::Ended, {100, 500}, 1));
    h.Step();
    EXPECT_TRUE(h.Moves().empty()) << "the second finger's swipe is not read";
    h.GetInput().Queue(TouchAt(TouchPhase::Ended, {325, 400}, 0));
    h.Step();
    EXPECT_THAT(h.Moves(), ElementsAre(MoveResult::Slide));
}

// One row of the tie table: the four values in the order ChooseMove takes them, and the direction
// it must return.
struct TieCase {
    float aR, aL, aU, aD;
    Direction expected;
};

class SwipeChoice : public ::testing::TestWithParam<TieCase> {};

TEST_P(SwipeChoice, ResolvesTiesLeftThenSidewaysThenUp) {
    const TieCase& c = GetParam();
    EXPECT_EQ(Player::ChooseMove(c.aR, c.aL, c.aU, c.aD), c.expected);
}

// The smallest value wins, and ties follow the order in the test's name. With 10, 10, 80, 80 right
// and left tie and left wins; with 10, 170, 10, 170 right ties with up and sideways wins; with 45,
// 45 up beats down, but 44 against 45 is no tie and gives down.
INSTANTIATE_TEST_SUITE_P(Ties, SwipeChoice,
                         ::testing::Values(TieCase{10, 10, 80, 80, Direction::Left},
                                           TieCase{10, 170, 10, 170, Direction::Right},
                                           TieCase{170, 10, 170, 10, Direction::Left},
                                           TieCase{90, 90, 45, 45, Direction::Up},
                                           TieCase{90, 90, 45, 44, Direction::Down},
                                           TieCase{0, 0, 0, 0, Direction::Left}),
                         [](const ::testing::TestParamInfo<TieCase>& param) {
                             // The test framework needs unique names made of letters, digits and
                             // underscores. The fourth and fifth rows differ in their last value
                             // alone, so all four values go into the name.
                             const TieCase& c = param.param;
                             return test::TestName(fmt::format("R{} L{} U{} D{}", c.aR, c.aL, c.aU, c.aD));
                         });

}  // namespace
}  // namespace quorvale::test
