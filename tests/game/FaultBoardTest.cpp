// Boards that reach rules the shipped stages never use, each with the final board the rule model
// gives: the game must end on that board too, in settled and in eager play and whichever frame
// the moves arrive on.
#include "app/lib/BoardPlay.h"
#include "game/GameHarness.h"
#include "puzzle/GameController.h"
#include "support/StageSketch.h"
#include "support/TempDir.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <ostream>

namespace quorvale {
// Failures name the board in words.
void PrintTo(const PlayedBoard& board, std::ostream* out) { *out << Describe(board); }
}  // namespace quorvale

namespace quorvale::test {
namespace {

struct FaultBoard {
    const char* name;
    std::vector<std::string> rows;
    std::map<int, int> links;
    std::optional<std::pair<int, int>> start;
    std::string moves;
    PlayedBoard expected;
};

PlayedBoard Board(const char* outcome, stages::Cell piece, std::vector<stages::Cell> walls, std::vector<stages::Cell> coins,
                  std::vector<stages::Cell> rocks = {}) {
    PlayedBoard b;
    b.outcome = outcome;
    b.piece = piece;
    b.wallsAdded = std::move(walls);
    b.coinsLeft = std::move(coins);
    b.rocksLeft = std::move(rocks);
    // Cells by z, then x, as the boards are read.
    for (auto* cells : {&b.wallsAdded, &b.coinsLeft, &b.rocksLeft})
        std::sort(cells->begin(), cells->end(), [](const auto& p, const auto& q) { return p.z < q.z || (p.z == q.z && p.x < q.x); });
    return b;
}

// The start stands on portal 1, whose twin is the next cell: stepping onto the twin, the exit is the
// cell just left, which falls, so the piece stays on the twin (and on its floor), however the
// frames fall. A blocked first move (D) shifts the frame phase of the rest.
const std::vector<std::string> kJustLeft = {
    "######",
    "#C.C.#",
    "#.#..#",
    "#12..#",
    "######",
};
const std::vector<std::string> kSelfLink = {
    "######",
    "#C..C#",
    "#.##.#",
    "#S.1.#",
    "######",
};
// Links that are not pairs: 1 leads to 2, 2 to 3, 3 back to 2.
const std::vector<std::string> kChain = {
    "#######",
    "#C.2..#",
    "#.###.#",
    "#S.1.3#",
    "#######",
};
// The push sends the rock up its column to the wall at the top; the portal then carries the piece
// to the row where the rock passes, and its last slide walls it in while the rock goes by.
const std::vector<std::string> kRockPassing = {
    "#######",
    "#######",
    "###.###",
    "###.###",
    "##b..##",
    "###.###",
    "###.###",
    "###R###",
    "#CaS###",
    "#######",
};

const FaultBoard kFaultBoards[] = {
    {"exit just left", kJustLeft, {{1, 2}, {2, 1}}, std::pair{1, 1}, "R",
     Board("undecided", {2, 1}, {{1, 1}}, {{1, 3}, {3, 3}})},
    {"exit just left, then up", kJustLeft, {{1, 2}, {2, 1}}, std::pair{1, 1}, "RU",
     Board("undecided", {2, 1}, {{1, 1}}, {{1, 3}, {3, 3}})},
    {"exit just left, a blocked move first", kJustLeft, {{1, 2}, {2, 1}}, std::pair{1, 1}, "DRU",
     Board("undecided", {2, 1}, {{1, 1}}, {{1, 3}, {3, 3}})},
    {"exit just left, then on to a clear", kJustLeft, {{1, 2}, {2, 1}}, std::pair{1, 1}, "RRUL",
     Board("cleared", {1, 3}, {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {4, 2}, {2, 3}, {3, 3}, {4, 3}}, {})},
    {"self link on floor", kSelfLink, {{1, 1}}, std::nullopt, "R",
     Board("undecided", {3, 1}, {{1, 1}, {2, 1}}, {{1, 3}, {4, 3}})},
    {"self link, then off it", kSelfLink, {{1, 1}}, std::nullopt, "RR",
     Board("undecided", {4, 1}, {{1, 1}, {2, 1}, {3, 1}}, {{1, 3}, {4, 3}})},
    {"chain, through 1 to 2", kChain, {{1, 2}, {2, 3}, {3, 2}}, std::nullopt, "RR",
     Board("undecided", {5, 3}, {{1, 1}, {2, 1}, {3, 1}, {3, 3}, {4, 3}}, {{1, 3}})},
    {"chain, 3 leads to 2 walled", kChain, {{1, 2}, {2, 3}, {3, 2}}, std::nullopt, "RRD",
     Board("undecided", {5, 1}, {{1, 1}, {2, 1}, {3, 1}, {3, 3}, {4, 3}, {5, 2}, {5, 3}}, {{1, 3}})},
    {"dead end behind a sliding rock", kRockPassing, {{1, 2}, {2, 1}}, std::nullopt, "ULR",
     Board("lost", {4, 5}, {{3, 1}, {3, 5}}, {{1, 1}})},
};

void PrintTo(const FaultBoard& board, std::ostream* out) { *out << board.name << ", moves " << board.moves; }

class FaultBoards : public ::testing::TestWithParam<FaultBoard> {};

TEST_P(FaultBoards, TheGameEndsOnTheModelsBoardSettledAndEagerOnAnyFrame) {
    const FaultBoard& c = GetParam();
    const std::string json = SketchStage(c.rows, c.links, c.start);
    std::string error;
    const auto data = StageDataObject::Decode(json, error);
    ASSERT_TRUE(data) << error;
    const auto model = stages::StageModel::Build(*data, error);
    ASSERT_TRUE(model) << error;
    const auto predicted = PlayInModel(*model, c.moves);
    ASSERT_TRUE(predicted);
    EXPECT_EQ(*predicted, c.expected) << "the model: " << Describe(*predicted);

    TempDir scratch;
    for (bool eager : {false, true}) {
        // Every move sent 0 to 5 frames after the piece would take it.
        for (int gap = 0; gap < 6; ++gap) {
            BoardPlayRequest request{json, c.moves, std::vector<int>(c.moves.size(), gap), eager, scratch.Path()};
            const PlayedBoard game = PlayInGame(request);
            EXPECT_TRUE(CompareBoards(c.expected, game).empty())
                << (eager ? "eager" : "settled") << ", gap " << gap << ": the game ends " << Describe(game);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, FaultBoards, ::testing::ValuesIn(kFaultBoards), [](const auto& param) {
    std::string name;
    for (const char* p = param.param.name; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
});

// Boards the checker refuses are not played at all: one error line says why, and no piece is made.
TEST(RefusedBoards, TheGameRefusesEveryBoardTheCheckerRefusesWithAMessage) {
    const std::vector<std::string> small = {"#####", "#S.C#", "#####"};
    auto shifted = nlohmann::json::parse(SketchStage(small));
    for (const char* list : {"Path", "Wall", "Coin"})
        for (auto& p : shifted[list]) p[0] = p[0].get<int>() + 1500;
    shifted["StartPoint"][0] = shifted["StartPoint"][0].get<int>() + 1500;
    auto open = nlohmann::json::parse(SketchStage({"#####", "#S.C ", "#####"}));
    auto stray = nlohmann::json::parse(SketchStage({"#####", "#S.C#", "#####"}));
    stray["PortalPosition"] = {{7, 0, 7}};
    stray["PortalId"] = {1};
    stray["PortalLinkId"] = {1};
    const struct {
        const char* what;
        std::string json;
        const char* message;
    } cases[] = {
        {"far from the origin", shifted.dump(), "more than 100 cells from the origin"},
        {"floor not enclosed", open.dump(), "holds no wall"},
        {"portal outside the walls", stray.dump(), "lies outside the walls"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GameHarness h;
        h.LoadText(c.json);
        EXPECT_EQ(h.Game().Data(), nullptr);
        EXPECT_EQ(h.Game().GetPlayer(), nullptr);
        EXPECT_GE(h.Log().Count(LogLevel::Error, c.message), 1);
        EXPECT_GE(h.Log().Count(LogLevel::Error, "is not played"), 1);
    }
}

}  // namespace
}  // namespace quorvale::test
