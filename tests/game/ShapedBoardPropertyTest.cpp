// The game and the rule model play the same moves on small boards of the shapes the stage
// generator never makes (portals side by side, chains, self links, the start on a portal, rocks
// among them), settled and eager and with the moves sent on varied frames, and must end on the
// same board.
#include "app/lib/BoardPlay.h"
#include "puzzle/model/StageModel.h"
#include "stagemodel/StageShapes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

namespace quorvale::test {
namespace {

// Moves that do something on the model, so a random play goes somewhere.
std::string RandomPlay(const stages::StageModel& model, std::mt19937& random, int length) {
    std::string moves;
    stages::State s = model.Initial();
    for (int i = 0; i < length; ++i) {
        std::vector<Direction> useful;
        for (Direction d : stages::ALL_MOVES) {
            const auto out = model.Apply(s, d);
            if (out.result != MoveResult::None && out.result != MoveResult::Blocked) useful.push_back(d);
        }
        if (useful.empty()) break;
        const Direction d = useful[random() % useful.size()];
        // Now and then a move that changes nothing, which shifts the frame phase of the rest.
        if (random() % 5 == 0) moves += DirectionLetter(stages::ALL_MOVES[random() % 4]);
        moves += DirectionLetter(d);
        const auto out = model.Apply(s, d);
        s = out.next;
        if (out.outcome != stages::Outcome::Playing) break;
    }
    return moves;
}

TEST(ShapedBoardProperty, TheGameEndsOnTheModelsBoardWhateverTheShapeAndTiming) {
    const char* env = std::getenv("QUORVALE_SHAPED_BOARDS");
    const int perShape = env ? std::atoi(env) : 12;
    TempDir scratch;
    std::mt19937 random(5);
    int disagreements = 0;
    for (int shape = 0; shape < stages::PORTAL_SHAPE_COUNT; ++shape) {
        for (int seed = 1; seed <= perShape; ++seed) {
            const StageDataObject data = stages::ShapedBoard(static_cast<std::uint32_t>(seed), static_cast<stages::PortalShape>(shape));
            std::string error;
            const auto model = stages::StageModel::Build(data, error);
            ASSERT_TRUE(model) << error;
            BoardPlayRequest request;
            request.stageJson = data.Encode();
            request.moves = RandomPlay(*model, random, 8);
            for (std::size_t i = 0; i < request.moves.size(); ++i) request.gaps.push_back(static_cast<int>(random() % 14));
            request.scratch = scratch.Path();
            const auto expected = PlayInModel(*model, request.moves);
            for (bool eager : {false, true}) {
                request.eager = eager;
                const PlayedBoard game = PlayInGame(request);
                const auto faults = CompareBoards(*expected, game);
                if (faults.empty()) continue;
                ++disagreements;
                std::string text;
                for (const auto& f : faults) text += "\n  " + f;
                ADD_FAILURE() << "shape " << shape << " seed " << seed << (eager ? " eager" : " settled") << ", moves "
                              << request.moves << text << "\n" << request.stageJson;
            }
        }
    }
    EXPECT_EQ(disagreements, 0);
}

}  // namespace
}  // namespace quorvale::test
