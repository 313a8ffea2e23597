// The solver on tiny boards whose answers are known by hand.
#include "puzzle/model/StageChecker.h"
#include "puzzle/model/StageSolver.h"
#include "support/StageSketch.h"

#include <gtest/gtest.h>

namespace quorvale::stages {
namespace {

// Puts a drawn board through Decode and Build, so a sketch has to be a stage that both accept.
StageModel SolverModelOf(const std::vector<std::string>& rows) {
    std::string error;
    auto data = StageDataObject::Decode(test::SketchStage(rows), error);
    EXPECT_TRUE(data) << error;
    auto model = StageModel::Build(*data, error);
    EXPECT_TRUE(model) << error;
    return *model;
}

StageModel FixtureModel(int stage) {
    const LoadedStage loaded =
        ReadStageFile(std::filesystem::path(QUORVALE_FIXTURES) / "stages" / "Data" / ("Stage_" + std::to_string(stage) + ".json"));
    EXPECT_TRUE(loaded.data) << loaded.error;
    std::string error;
    auto model = StageModel::Build(*loaded.data, error);
    EXPECT_TRUE(model) << error;
    return *model;
}

// One row of the fixture table. When solved is false only that field is compared, so the others
// are mere fillers in the row for fixture 4.
struct KnownAnswer {
    int fixture;
    bool solved;
    const char* solution;
    double seconds;
    double deadEndShare;
};

class FixtureSolveTest : public testing::TestWithParam<KnownAnswer> {};

TEST_P(FixtureSolveTest, FindsTheKnownAnswer) {
    const KnownAnswer& k = GetParam();
    const SolveResult r = Solve(FixtureModel(k.fixture));
    ASSERT_EQ(r.solved, k.solved);
    // Without a solution there are no moves, time or dead-end share to compare.
    if (!k.solved) return;
    EXPECT_EQ(DirectionsText(r.shortest.moves), k.solution);
    EXPECT_EQ(r.solutions, 1);
    // The table writes the times as sums: 0.2 * 3.35 = 0.67 s for fixture 1, 0.2 + 0.5 + 0.27 =
    // 0.97 s for fixture 2 and 0.4 + 0.35 + 0.27 = 1.02 s for fixture 3. Rounding makes a
    // tolerance necessary.
    EXPECT_NEAR(r.fastest.seconds, k.seconds, 1e-9);
    EXPECT_NEAR(r.deadEndShare, k.deadEndShare, 1e-9);
}

// Fixture 1: one slide over three coins. Fixture 2: push the rock away, then up (the other way on,
// right again, boxes the piece in). Fixture 3: through the portals, then up. Fixture 4: a dead end.
INSTANTIATE_TEST_SUITE_P(Fixtures, FixtureSolveTest,
                         testing::Values(KnownAnswer{1, true, "R", 0.2 * (4 - 0.65), 0.0},
                                         KnownAnswer{2, true, "RU", 0.2 + 0.25 * 2 + 0.2 * (2 - 0.65), 0.5},
                                         KnownAnswer{3, true, "RU", 0.2 * 2 + 0.35 + 0.2 * (2 - 0.65), 0.0},
                                         KnownAnswer{4, false, "", 0.0, 0.0}),
                         [](const testing::TestParamInfo<KnownAnswer>& param) {
                             return "Fixture_" + std::to_string(param.param.fixture);
                         });

TEST(StageSolverTest, CountsEveryShortestSolution) {
    // A ring of floor around a block: the two coins can be taken clockwise or anticlockwise.
    const SolveResult r = Solve(SolverModelOf({"#####",
                                         "#C.C#",
                                         "#.#.#",
                                         "#.S.#",
                                         "#####"}));
    ASSERT_TRUE(r.solved);
    EXPECT_EQ(r.moves, 3);
    EXPECT_EQ(r.solutions, 2);
    // RUL and its mirror image LUR both take 3 moves, so this also pins which of two equal
    // solutions is reported.
    EXPECT_EQ(DirectionsText(r.shortest.moves), "RUL");
}

TEST(StageSolverTest, CapsTheCountAndStopsAtTheStateLimit) {
    const StageModel model = SolverModelOf({"#####",
                                      "#C.C#",
                                      "#.#.#",
                                      "#.S.#",
                                      "#####"});
    SolveOptions capped;
    // The ring has two shortest solutions, so a cap of 1 has to hold the count down and raise the
    // flag.
    capped.solutionCap = 1;
    const SolveResult r = Solve(model, capped);
    EXPECT_EQ(r.solutions, 1);
    EXPECT_TRUE(r.solutionsCapped);

    SolveOptions tiny;
    // One state is too few to reach a three-move answer. Both a stopped search and an unsolvable
    // board leave solved false; limitReached tells them apart.
    tiny.stateLimit = 1;
    const SolveResult limited = Solve(model, tiny);
    EXPECT_TRUE(limited.limitReached);
    EXPECT_FALSE(limited.solved);
}

// Each pair changes a single argument and only the order of the results is checked, so the exact
// scores are not fixed here.
TEST(StageSolverTest, DifficultyGrowsWithLengthAndDeadEnds) {
    EXPECT_LT(Difficulty(2, 0.0, 10, 5), Difficulty(8, 0.0, 10, 5));
    EXPECT_LT(Difficulty(5, 0.1, 10, 50), Difficulty(5, 0.8, 10, 50));
    EXPECT_LT(Difficulty(5, 0.5, 100, 50), Difficulty(5, 0.5, 1, 50));
}

}  // namespace
}  // namespace quorvale::stages
