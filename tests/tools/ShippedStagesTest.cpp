// The shipped stages: each checks, solves within its budget, fits the portrait camera, leaves
// three stars in reach, and is what the manifest makes of its seed, byte for byte.
#include "puzzle/model/StageChecker.h"
#include "core/Stage.h"
#include "stagemodel/StageSet.h"
#include "puzzle/model/StageSolver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>

namespace quorvale::stages {
namespace {

constexpr int kStages = STAGE_COUNT;

std::filesystem::path Shipped(int n) { return StageFile(QUORVALE_STAGE_ASSETS, n); }

// What one shipped stage holds and how many moves the solver needs for it, for comparing stages in
// order.
struct Summary {
    int rocks = 0;
    int portals = 0;
    int moves = 0;
};

class ShippedStageTest : public testing::TestWithParam<int> {};

// Takes one stage through the whole chain: the file is read, checked, built into a model and
// solved. The ASSERTs stop at the first step whose result the later ones dereference.
TEST_P(ShippedStageTest, ChecksSolvesAndFits) {
    const int n = GetParam();
    const LoadedStage loaded = ReadStageFile(Shipped(n));
    ASSERT_TRUE(loaded.data) << loaded.error;
    EXPECT_EQ(CheckStage(*loaded.data, Shipped(n).string()), std::vector<std::string>{});
    std::string error;
    const auto model = StageModel::Build(*loaded.data, error);
    ASSERT_TRUE(model) << error;

    // Only Solve is timed; reading, checking and building the model are outside the measurement.
    const auto start = std::chrono::steady_clock::now();
    const SolveResult r = Solve(*model);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_TRUE(r.solved) << "stage " << n;
    EXPECT_LT(seconds, 0.5) << "stage " << n << " took " << seconds << " s to solve";
    // The fastest solution may use at most half of the three-star time: with a limit of 60, it has
    // to be done in 30.
    EXPECT_LE(r.fastest.seconds, ThreeStarLimit(n) / 2.0) << "stage " << n;

    int width = 0, depth = 0;
    MeasureBoard(*loaded.data, width, depth);
    EXPECT_LE(width, 9) << "stage " << n;
    EXPECT_LE(depth, 15) << "stage " << n;
    // MapSize is the longer side of the board, so a board 7 wide and 11 deep needs 11.
    EXPECT_EQ(loaded.data->MapSize, static_cast<float>(std::max(width, depth)));
    // The end point is the cell where the solver's shortest solution stops, at height 1. A solver
    // change that picks another solution ending elsewhere fails here, even when it is just as
    // short.
    EXPECT_EQ(loaded.data->EndPoint, (Position{static_cast<float>(r.shortest.finalCell.x), 1.0f,
                                               static_cast<float>(r.shortest.finalCell.z)}));
}

// The end of Range is exclusive, so the + 1 brings in the last stage.
INSTANTIATE_TEST_SUITE_P(All, ShippedStageTest, testing::Range(1, kStages + 1),
                         [](const testing::TestParamInfo<int>& param) { return "Stage_" + std::to_string(param.param); });

TEST(ShippedStagesTest, ManifestRegeneratesEveryFileByteForByte) {
    std::string error;
    const auto entries = ReadManifest(QUORVALE_STAGE_MANIFEST, error);
    ASSERT_TRUE(entries) << error;
    ASSERT_EQ(entries->size(), static_cast<std::size_t>(kStages));
    for (const ManifestEntry& e : *entries) {
        const auto stage = MakeStage(e, error);
        ASSERT_TRUE(stage) << error;
        // Read in binary so that no newline translation hides a difference from the encoded text.
        std::ifstream in(Shipped(e.stage), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_EQ(stage->data.Encode(), text.str()) << "stage " << e.stage;
    }
}

TEST(ShippedStagesTest, IntroducesRocksThenPortalsThenBothGently) {
    // Indexed by stage number, so slot 0 stays an unused, zeroed Summary.
    std::vector<Summary> s(kStages + 1);
    for (int n = 1; n <= kStages; ++n) {
        const LoadedStage loaded = ReadStageFile(Shipped(n));
        ASSERT_TRUE(loaded.data) << loaded.error;
        std::string error;
        const auto model = StageModel::Build(*loaded.data, error);
        ASSERT_TRUE(model) << error;
        s[static_cast<std::size_t>(n)] = {model->RockCount(), model->PortalCount(), Solve(*model).moves};
    }
    EXPECT_EQ(s[1].rocks + s[1].portals, 0);
    EXPECT_LE(s[1].moves, 4);
    // Gives the lowest stage number that meets pred, or 0 when none does. The strict comparisons
    // below turn a 0 into a failure: rocks must be above 1, portals above rocks, and both above
    // portals.
    auto first = [&](auto pred) {
        for (int n = 1; n <= kStages; ++n) {
            if (pred(s[static_cast<std::size_t>(n)])) return n;
        }
        return 0;
    };
    const int rocks = first([](const Summary& x) { return x.rocks > 0; });
    const int portals = first([](const Summary& x) { return x.portals > 0; });
    const int both = first([](const Summary& x) { return x.rocks > 0 && x.portals > 0; });
    ASSERT_GT(rocks, 1);
    // Portals are first met without rocks, so a player learns one element at a time before both
    // are combined.
    EXPECT_EQ(s[static_cast<std::size_t>(portals)].rocks, 0);
    EXPECT_LT(rocks, portals);
    EXPECT_LT(portals, both);
    // Each new element starts with two short stages.
    for (int n : {rocks, portals, both}) {
        EXPECT_LE(s[static_cast<std::size_t>(n)].moves, 4) << "stage " << n;
        EXPECT_LE(s[static_cast<std::size_t>(n + 1)].moves, 5) << "stage " << n + 1;
    }
}

// Bounds the total solving time. The models are built before the clock starts, so file reading
// does not count towards the two seconds.
TEST(ShippedStagesTest, AllSolveWithinTwoSeconds) {
    std::vector<StageModel> models;
    for (int n = 1; n <= kStages; ++n) {
        const LoadedStage loaded = ReadStageFile(Shipped(n));
        ASSERT_TRUE(loaded.data) << loaded.error;
        std::string error;
        models.push_back(*StageModel::Build(*loaded.data, error));
    }
    const auto start = std::chrono::steady_clock::now();
    for (const StageModel& m : models) ASSERT_TRUE(Solve(m).solved);
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 2.0);
}

}  // namespace
}  // namespace quorvale::stages
