// The rule model on small hand-drawn boards: each case plays a few moves and checks what every move
// reported, the outcome, the coins, where the piece ends and the play time.
#include "puzzle/model/StageModel.h"
#include "support/StageSketch.h"

#include <gtest/gtest.h>

#include <functional>

namespace quorvale::stages {
namespace {

// Plays short move texts on boards drawn as rows of characters and compares each step's result and
// the final state with a table of expected values. A sketch is decoded to stage data, optionally
// edited, and built into a StageModel, which Play or Apply then runs. Separate tests cover how
// portal ids are linked, which stages Build refuses and how move letters are read. Cells are given
// as x and z, with z counted up from the bottom row of the sketch.
StageModel ModelOf(const std::vector<std::string>& rows, const std::function<void(StageDataObject&)>& edit = {}) {
    std::string error;
    auto data = StageDataObject::Decode(test::SketchStage(rows), error);
    EXPECT_TRUE(data) << error;
    // Edits come between decoding and building, so they can set up boards a sketch cannot draw. An
    // empty function, written {} in the table, means no edit.
    if (edit) edit(*data);
    auto model = StageModel::Build(*data, error);
    EXPECT_TRUE(model) << error;
    return *model;
}

// The results list holds one name for each move that is played. The final cell counts z from the
// bottom, so a start in the second of five rows has z 3.
struct RuleCase {
    const char* name;
    std::vector<std::string> rows;
    std::function<void(StageDataObject&)> edit;
    const char* moves;
    std::vector<const char*> results;
    Outcome outcome;
    int coins;
    Cell final;
    double seconds;
};

class RuleTest : public testing::TestWithParam<RuleCase> {};

TEST_P(RuleTest, PlaysAsTheGameRules) {
    const RuleCase& c = GetParam();
    const StageModel model = ModelOf(c.rows, c.edit);
    const PlayResult play = Play(model, *ParseDirections(c.moves));
    std::vector<std::string> results;
    // Names are turned into std::string because comparing const char pointers would compare
    // addresses, not text.
    for (const MoveOutcome& o : play.steps) results.emplace_back(MoveResultName(o.result));
    EXPECT_EQ(results, std::vector<std::string>(c.results.begin(), c.results.end()));
    // Comparing names instead of enum values makes a failure print readable words.
    EXPECT_EQ(OutcomeName(play.outcome), OutcomeName(c.outcome));
    EXPECT_EQ(play.coins, c.coins);
    EXPECT_EQ(play.finalCell.x, c.final.x);
    EXPECT_EQ(play.finalCell.z, c.final.z);
    // The small tolerance allows for rounding in sums of doubles, not for a different rule.
    EXPECT_NEAR(play.seconds, c.seconds, 1e-9);
}

// The portal at 'p' is moved to another height, where the game's portal check never finds it.
void RaisePortal(StageDataObject& d) { d.PortalPosition[0].y = 0.5f; }
// A wall is put on the cell of portal 'p' (which has no floor).
void WallOnPortal(StageDataObject& d) { d.Wall.push_back({d.PortalPosition[0].x, 1.0f, d.PortalPosition[0].z}); }

// Expected times are sums: 0.2 for each cell slid, 0.1 for stopping at a wall, 0.35 for a transfer
// and 0.5 for a loss. A push costs 0.25 for each cell from the rock to the wall, so a rock at x 4
// with its wall at x 6 adds 0.5. The move that takes the last coin ends 0.65 of a cell early: over
// three cells it lasts 0.2 * 2.35, or 0.47. Blocked moves and casts that meet nothing take no
// time.
const RuleCase kRules[] = {
    {"SlideStopsBeforeWallAndLeftCellsFall",
     {"#####",
      "#S..#",
      "#.#.#",
      "#C#.#",
      "#####"},
     {}, "RL", {"slide", "blocked"}, Outcome::Playing, 0, {3, 3}, 0.2 * 2 + 0.1},
    {"AdjacentWallBlocksWithoutTime",
     {"#####",
      "#S.C#",
      "#####"},
     {}, "UDL", {"blocked", "blocked", "blocked"}, Outcome::Playing, 0, {1, 1}, 0.0},
    {"CoinsAreTakenMidSlideAndTheLastOneDecides",
     {"######",
      "#S.C.#",
      "####.#",
      "####C#",
      "######"},
     {}, "RD", {"slide", "slide"}, Outcome::Cleared, 2, {4, 1}, (0.2 * 3 + 0.1) + 0.2 * (2 - 0.65)},
    // The second slide crosses the rock's cell and ends boxed in.
    {"DistantRockIsPushedToTheFirstWallAndItsFloorStays",
     {"#######",
      "#S..R.#",
      "#######"},
     {}, "RR", {"slide", "slide"}, Outcome::Lost, 0, {5, 1}, (0.2 * 2 + 0.25 * 2) + (0.2 * 2 + 0.1 + 0.5)},
    {"AdjacentRockMovesAloneAndThePieceStays",
     {"######",
      "#SR..#",
      "#C####",
      "######"},
     {}, "RD", {"push", "slide"}, Outcome::Cleared, 1, {1, 1}, 0.25 * 3 + 0.2 * (1 - 0.65)},
    {"CoinsBeforeARockAreTakenAndRocksTakeNone",
     {"########",
      "#SCR.C.#",
      "########"},
     {}, "RR", {"slide", "slide"}, Outcome::Cleared, 2, {5, 1}, (0.2 + 0.25 * 4) + 0.2 * (3 - 0.65)},
    {"PortalCarriesThePieceAndItsFloorFalls",
     {"######",
      "#S.P##",
      "######",
      "#Q..C#",
      "######"},
     {}, "R", {"slide"}, Outcome::Playing, 0, {1, 1}, 0.2 * 2 + 0.35},
    {"SlideFromTheExitPortalDoesNotMeetIt",
     {"######",
      "#S.P##",
      "######",
      "#Q..C#",
      "######"},
     {}, "RR", {"slide", "slide"}, Outcome::Cleared, 1, {4, 1}, (0.2 * 2 + 0.35) + 0.2 * (3 - 0.65)},
    // The wall on the portal's cell also counts as a wall for the dead-end test.
    {"WalledEntryPortalStopsThePieceBeforeIt",
     {"#######",
      "#S..p.#",
      "#######",
      "#q.C###",
      "#######"},
     WallOnPortal, "R", {"slide"}, Outcome::Lost, 0, {3, 3}, 0.2 * 2 + 0.1 + 0.5},
    {"PortalAboveTheFloorStopsThePieceWithoutCarryingIt",
     {"######",
      "#S.p.#",
      "######",
      "#q.C##",
      "######"},
     RaisePortal, "R", {"slide"}, Outcome::Playing, 0, {3, 3}, 0.2 * 2 + 0.1},
    {"BoxedInByWallsLoses",
     {"#####",
      "#S.##",
      "#####",
      "#C..#",
      "#####"},
     {}, "R", {"slide"}, Outcome::Lost, 0, {2, 3}, 0.2 + 0.1 + 0.5},
    {"ARockBesideIsNoDeadEnd",
     {"#####",
      "##R##",
      "#S.##",
      "#####",
      "#C###",
      "#####"},
     {}, "R", {"slide"}, Outcome::Playing, 0, {2, 3}, 0.2 + 0.1},
    {"APortalBesideIsNoDeadEnd",
     {"#####",
      "##p##",
      "#S.##",
      "#####",
      "#qC##",
      "#####"},
     {}, "R", {"slide"}, Outcome::Playing, 0, {2, 3}, 0.2 + 0.1},
    {"BoxedInAfterATransferLoses",
     {"#####",
      "#S.P#",
      "#####",
      "##Q##",
      "#####",
      "#C..#",
      "#####"},
     {}, "R", {"slide"}, Outcome::Lost, 0, {2, 3}, 0.2 * 2 + 0.35 + 0.5},
    {"ACastThatMeetsNothingChangesNothing",
     {"  S.C  "},
     {}, "RL", {"none", "none"}, Outcome::Playing, 0, {2, 0}, 0.0},
    {"ACoinOnTheExitPortalClearsOnArrival",
     {"######",
      "#S.P##",
      "######",
      "##Q###",
      "######"},
     [](StageDataObject& d) { d.Coin.push_back({2.0f, 1.0f, 1.0f}); }, "R", {"slide"}, Outcome::Cleared, 1, {2, 1},
     0.2 * 2 + 0.1},
};

// The case name becomes part of the test name, so it has to be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Rules, RuleTest, testing::ValuesIn(kRules),
                         [](const testing::TestParamInfo<RuleCase>& p) { return std::string(p.param.name); });

TEST(StageModelTest, PortalLeadsToTheFirstPortalWithTheLinkedId) {
    // Three portals with ids 5, 7 and 5; the one entered leads to id 5, so to the first of them.
    StageModel model = ModelOf(
        {"#######",
         "#S.p..#",
         "#######",
         "#p.C###",
         "#######",
         "#p.####",
         "#######"},
        [](StageDataObject& d) {
            // Sketch order is top row first: entry (3, 5), then (1, 3), then (1, 1).
            d.PortalId = {7, 5, 5};
            // The lists follow that same order. The portal entered has id 7 and link 5, and the
            // first entry with id 5 is at index 1, the portal at (1, 3); the one at (1, 1) shares
            // the id but comes later.
            d.PortalLinkId = {5, 7, 7};
        });
    const MoveOutcome o = model.Apply(model.Initial(), Move::Right);
    EXPECT_TRUE(o.transferred);
    // The state stores the piece in the model's own form, and CellAt turns it back into x and z.
    EXPECT_EQ(model.CellAt(o.next.piece), (Cell{1, 3}));
}

TEST(StageModelTest, RefusesWhatItCannotModel) {
    std::string error;
    StageDataObject half;
    // An x of 0.5 lies between two cells, and the model works on whole cells.
    half.StartPoint = {0.5f, 1.0f, 0.0f};
    EXPECT_FALSE(StageModel::Build(half, error));
    EXPECT_NE(error.find("whole-number"), std::string::npos) << error;

    StageDataObject wide;
    // Two walls are enough here: the distance between the outermost positions decides, not the
    // number of cells in use.
    wide.Wall = {{0.0f, 1.0f, 0.0f}, {500.0f, 1.0f, 0.0f}};
    EXPECT_FALSE(StageModel::Build(wide, error));
    EXPECT_NE(error.find("spans"), std::string::npos) << error;
}

TEST(StageModelTest, MovesTextRoundTripsAndRefusesOtherLetters) {
    EXPECT_EQ(DirectionsText(*ParseDirections("RLUD")), "RLUD");
    // One unknown letter refuses the whole text; the valid R before it is not kept.
    EXPECT_FALSE(ParseDirections("RX"));
}

}  // namespace
}  // namespace quorvale::stages
