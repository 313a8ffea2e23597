// Keys pressed the moment the previous one was taken, or while something is still under way: the
// board must end as slow play of the same moves could leave it.
#include "game/GameHarness.h"
#include "platform/physics/RigidBody.h"
#include "puzzle/GameController.h"
#include "puzzle/Player.h"
#include "support/StageSketch.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace quorvale::test {
namespace {

using State = GameController::StageState;

// Counts the rigid bodies on the first child of each live rock, not on the rock object itself. A
// fall gives that child a body, so on a board with one rock a count of 2 would mean it fell twice.
int RigidBodiesOnRocks(GameHarness& h) {
    int bodies = 0;
    for (const auto& object : h.GetEngine().ActiveScene().Objects()) {
        if (object->IsDestroyed() || object->tag != "Rock") continue;
        if (Transform* block = object->GetTransform().GetChild(0))
            bodies += static_cast<int>(block->Object().GetComponents<RigidBody>().size());
    }
    return bodies;
}

// The last row is z = 0 and the first column x = 0, so the S of the first case below stands at x
// 1, z 1. The positions in the checks are read the same way.
struct FastCase {
    const char* name;
    std::vector<std::string> rows;
    // Keys pressed one per frame, in a row; '.' lets the board settle before the next key.
    std::string keys;
    // Runs once, after the board has settled and one further second has passed.
    std::function<void(GameHarness&)> check;
};

void PrintTo(const FastCase& c, std::ostream* os) { *os << c.name; }

class FastPlay : public ::testing::TestWithParam<FastCase> {};

TEST_P(FastPlay, EndsAsSlowPlayWould) {
    const FastCase& c = GetParam();
    GameHarness h;
    h.Load(c.rows);
    for (char key : c.keys) {
        if (key == '.')
            ASSERT_TRUE(h.RunUntilSettled());
        else
            h.Key(key);
    }
    ASSERT_TRUE(h.RunUntilSettled());
    // Settling only watches the piece and a rock being pushed; the extra second lets later
    // effects, such as a second fall, show before the check.
    h.RunSeconds(1.0f);
    c.check(h);
}

// The lambda at the end makes each case's name part of its test's name, so names must be unique
// and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Faults, FastPlay,
    ::testing::Values(
        FastCase{"ARepeatedKeyNeverPushesTheSlidingRockAgain",
                 {
                     "#########",
                     "#C#######",
                     "#SR.....#",
                     "#########",
                 },
                 "RR.R",
                 [](GameHarness& h) {
                     // The '.' leaves no entry, so the four characters give three results: the
                     // push, the second R refused while the rock slides, and the third R, a plain
                     // slide once the way is free.
                     EXPECT_EQ(h.Moves(), (std::vector<MoveResult>{MoveResult::Push, MoveResult::Ignored,
                                                                   MoveResult::Slide}));
                     EXPECT_EQ(RigidBodiesOnRocks(h), 1) << "the rock fell once";
                     EXPECT_EQ(h.PiecePosition(), glm::vec3(7, 1, 1)) << "on the grid, before the wall";
                 }},
        FastCase{"ASlideDuringAnAdjacentPushStillTakesItsPortal",
                 {
                     "#######",
                     "#p#q###",
                     "#.#####",
                     "#.#C###",
                     "#SR..##",
                     "#######",
                 },
                 "RU",
                 [](GameHarness& h) {
                     // The second key comes one frame after the push. The piece slides up from z 1
                     // to the portal at x 1, z 4, and must still be carried to x 3 though the rock
                     // is moving beside it.
                     EXPECT_EQ(h.Moves(), (std::vector<MoveResult>{MoveResult::Push, MoveResult::Slide}));
                     EXPECT_EQ(h.PiecePosition(), glm::vec3(3, 1, 4)) << "carried to the linked portal";
                 }},
        FastCase{"ASlideDuringAnAdjacentPushStillRunsItsDeadEndTest",
                 {
                     "######",
                     "#.####",
                     "#SRC##",
                     "######",
                 },
                 "RU",
                 [](GameHarness& h) {
                     // The piece moves up one cell to z 2, where left, right and above are walls.
                     // The cell it left is walled behind it, which closes the fourth side.
                     EXPECT_EQ(h.PiecePosition(), glm::vec3(1, 1, 2));
                     EXPECT_EQ(h.Game().State(), State::Lost) << "walled in on all four sides";
                 }},
        FastCase{"TheRocksFallDoesNotCutALaterSlideShort",
                 {
                     "#########",
                     "#C#######",
                     "#.....SR#",
                     "#########",
                 },
                 "RL",
                 [](GameHarness& h) {
                     // The slide runs from x 6 to x 1, so the five cells left behind, 6 down to 2,
                     // must be walls. Had the rock's fall ended the slide early, the piece would
                     // rest further right.
                     EXPECT_EQ(h.PiecePosition(), glm::vec3(1, 1, 1));
                     for (int x = 2; x <= 6; ++x) EXPECT_TRUE(h.HasWallAt(x, 1)) << "cell " << x << " was crossed";
                 }},
        FastCase{"AWalledExitPortalLeavesThePieceOnItsEntry",
                 {
                     "#######",
                     "#p....#",
                     "#.#C#.#",
                     "#S#Q..#",
                     "#######",
                 },
                 "U.R.U.L",
                 [](GameHarness& h) {
                     // U takes the piece to the portal at x 1, z 3 and out at x 3, z 1; R leaves
                     // that exit, which turns into a wall; U climbs to x 5, z 3; L slides back to
                     // the entry. With the exit walled the piece stays there, between two outer
                     // walls and the two cells it has already left.
                     ASSERT_TRUE(h.HasWallAt(3, 1)) << "the exit's floor fell when the piece left it";
                     EXPECT_EQ(h.PiecePosition(), glm::vec3(1, 1, 3)) << "not inside the wall at the exit";
                     EXPECT_EQ(h.Game().State(), State::Lost) << "the entry is walled in, and the move's end saw it";
                 }}),
    [](const ::testing::TestParamInfo<FastCase>& param) { return std::string(param.param.name); });

// A key pressed mid-slide, after the rock that the piece pushed first has fallen, is still refused.
TEST(FastPlay, KeysAreRefusedUntilTheSlideUnderWayEnds) {
    GameHarness h;
    h.Load({
        "#########",
        "#C#######",
        "#.....SR#",
        "#########",
    });
    EXPECT_EQ(h.Key('R'), MoveResult::Push);
    EXPECT_EQ(h.Key('L'), MoveResult::Slide);
    // Long enough for the rock to finish, too short for the five-cell slide to the left. The
    // refusal below therefore comes from the slide alone.
    h.RunSeconds(0.5f);
    EXPECT_FALSE(h.Piece().IsMovingRock()) << "the rock has fallen by now";
    EXPECT_EQ(h.Key('R'), MoveResult::Ignored) << "the slide to the left is still under way";
}

TEST(FastPlay, ABoardWithACoinOnTheStartCellIsNotPlayed) {
    // The stage would be decided before play opens; the checker refuses it, and so does the game.
    GameHarness h;
    // A sketch has one character per cell and cannot put a coin on the start, so the coin list is
    // replaced in the parsed JSON.
    auto stage = nlohmann::json::parse(SketchStage({
        "#####",
        "#S.C#",
        "#####",
    }));
    stage["Coin"] = nlohmann::json::array({stage["StartPoint"]});
    h.LoadText(stage.dump());
    h.RunSeconds(1.0f);
    EXPECT_EQ(h.Game().Data(), nullptr);
    EXPECT_EQ(h.Game().GetPlayer(), nullptr);
    EXPECT_EQ(h.Log().Count(LogLevel::Error, "is on the start cell"), 1);
}

}  // namespace
}  // namespace quorvale::test
