// The checker passes only boards the game plays as the rule model says: a shipped stage moved to
// each corner of the area the checker allows still plays its solution to the same end in the game.
#include "puzzle/model/StageChecker.h"
#include "stagemodel/StageReplay.h"
#include "stagemodel/StageSet.h"
#include "puzzle/model/StageSolver.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace quorvale::stages {
namespace {

// Works on its own copy, so the caller's stage stays as it was. Start, end and the five lists move
// by the same amount and heights are kept, which leaves the cells in the same places relative to
// each other.
StageDataObject Shifted(StageDataObject data, float dx, float dz) {
    auto shift = [&](Position& p) {
        p.x += dx;
        p.z += dz;
    };
    shift(data.StartPoint);
    shift(data.EndPoint);
    for (auto* list : {&data.Path, &data.Wall, &data.Coin, &data.Rock, &data.PortalPosition})
        for (Position& p : *list) shift(p);
    return data;
}

TEST(StageBoundTest, AStageAtEachCornerOfTheAllowedAreaPlaysInTheGameAsInTheModel) {
    const LoadedStage loaded = ReadStageFile(StageFile(QUORVALE_STAGE_ASSETS, 41));  // rocks and portals
    ASSERT_TRUE(loaded.data) << loaded.error;
    // The walls give the extent of the board. Both axes share one low and one high, and starting
    // from 0 counts the origin in.
    float low = 0, high = 0;
    for (const Position& p : loaded.data->Wall) {
        low = std::min({low, p.x, p.z});
        high = std::max({high, p.x, p.z});
    }
    test::TempDir dir;
    for (const float sx : {-1.0f, 1.0f}) {
        for (const float sz : {-1.0f, 1.0f}) {
            // Moves the lowest or highest coordinate exactly onto the limit. With low 0, high 12
            // and a limit of 100, the shift is -100 or +88. An axis shorter than the other stops a
            // little inside.
            const float dx = sx < 0 ? -MAX_CELL_DISTANCE - low : MAX_CELL_DISTANCE - high;
            const float dz = sz < 0 ? -MAX_CELL_DISTANCE - low : MAX_CELL_DISTANCE - high;
            SCOPED_TRACE("moved by (" + std::to_string(dx) + ", " + std::to_string(dz) + ")");
            const StageDataObject data = Shifted(*loaded.data, dx, dz);
            const auto file = dir / "shifted.json";
            // The temporary stream closes at the end of this statement, so the file is complete
            // before the checker and the game read it.
            std::ofstream(file, std::ios::binary) << data.Encode();
            ASSERT_EQ(CheckStageFile(file), std::vector<std::string>{});
            std::string error;
            const auto model = StageModel::Build(data, error);
            ASSERT_TRUE(model) << error;
            const SolveResult solved = Solve(*model);
            ASSERT_TRUE(solved.solved);
            ReplayRequest request;
            request.stageFile = file;
            request.moves = DirectionsText(solved.shortest.moves);
            const ReplayResult game = RunReplay(QUORVALE_BINARY, request);
            ASSERT_TRUE(game.ran) << game.error;
            EXPECT_EQ(game.outcome, "cleared");
            // The same moves are played in the model and in the game, and the two runs must show
            // no difference.
            EXPECT_EQ(CompareReplay(*model, Play(*model, solved.shortest.moves), game), std::vector<std::string>{});
        }
    }
}

TEST(StageBoundTest, TheSameStageFarOutIsRefused) {
    const LoadedStage loaded = ReadStageFile(StageFile(QUORVALE_STAGE_ASSETS, 41));
    ASSERT_TRUE(loaded.data) << loaded.error;
    const auto faults = CheckStage(Shifted(*loaded.data, 1000, 1000), "far.json");
    // The distance is reported once for the board, not once for each cell that lies too far out.
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_NE(faults[0].find("more than 100 cells from the origin"), std::string::npos) << faults[0];
}

}  // namespace
}  // namespace quorvale::stages
