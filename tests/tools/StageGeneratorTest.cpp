// The generator: the same seed gives the same bytes, and what it makes meets its controls.
#include "puzzle/model/StageChecker.h"
#include "stagemodel/StageGenerator.h"
#include "stagemodel/StageRandom.h"

#include <gtest/gtest.h>

#include <set>

namespace quorvale::stages {
namespace {

// Generates stages from fixed seeds with one shared set of controls and checks them by building
// and solving each board again, not by relying on the figures the generator returns. Equal seeds
// are compared by encoded text, and a neighbouring seed must differ. Controls that cannot be met
// must end in a message instead of a stage. The random source below the generator is tested on its
// own for its range limits and weighted choice.
GeneratorControls Mixed() {
    GeneratorControls c;
    c.width = 9;
    c.height = 13;
    c.coins = 5;
    c.rocks = 2;
    c.portals = 2;
    c.difficulty = 6.0;
    c.maxMoves = 12;
    c.maxSeconds = 10.0;
    c.extraFloor = 0.4;
    c.portalFloor = 0.5;
    return c;
}

TEST(StageGeneratorTest, SameSeedGivesTheSameBytes) {
    std::string error;
    const auto a = Generate(42, Mixed(), error);
    ASSERT_TRUE(a) << error;
    const auto b = Generate(42, Mixed(), error);
    ASSERT_TRUE(b) << error;
    EXPECT_EQ(a->data.Encode(), b->data.Encode());
    const auto c = Generate(43, Mixed(), error);
    ASSERT_TRUE(c) << error;
    EXPECT_NE(a->data.Encode(), c->data.Encode());
}

class GeneratedStageTest : public testing::TestWithParam<std::uint32_t> {};

TEST_P(GeneratedStageTest, MeetsItsControls) {
    const GeneratorControls c = Mixed();
    std::string error;
    const auto stage = Generate(GetParam(), c, error);
    ASSERT_TRUE(stage) << error;
    const StageDataObject& d = stage->data;
    EXPECT_EQ(CheckStage(d, "generated"), std::vector<std::string>{});
    EXPECT_EQ(d.Coin.size(), 5u);
    EXPECT_EQ(d.Rock.size(), 2u);
    EXPECT_EQ(d.PortalPosition.size(), 2u);
    // Floor and walls are both held to the board, so with width 9 and height 13 x runs from 0 to 8
    // and z from 0 to 12, the ring included.
    for (const auto* list : {&d.Path, &d.Wall}) {
        for (const Position& p : *list) {
            EXPECT_TRUE(p.x >= 0 && p.x < c.width && p.z >= 0 && p.z < c.height) << p.x << ", " << p.z;
        }
    }
    // Its metrics are those of the stage as written, and its solution really clears it.
    std::string buildError;
    const auto model = StageModel::Build(d, buildError);
    ASSERT_TRUE(model) << buildError;
    // Solving the model built from the written data catches a stage whose stored solve result
    // belongs to a different board.
    const SolveResult again = Solve(*model);
    ASSERT_TRUE(again.solved);
    EXPECT_EQ(again.moves, stage->solve.moves);
    EXPECT_LE(again.fastest.seconds, c.maxSeconds);
    // Having a rock and portals on the board is not enough: the shortest clear has to push a rock
    // and pass through a portal at least once.
    EXPECT_GE(again.shortest.pushes, 1);
    EXPECT_GE(again.shortest.transfers, 1);
    const PlayResult play = Play(*model, again.shortest.moves);
    EXPECT_EQ(play.outcome, Outcome::Cleared);
    // The end point must be the cell where the shortest clear leaves the piece, so a change in
    // which solution is stored as shortest can change the stage data too.
    EXPECT_EQ(d.EndPoint, (Position{static_cast<float>(play.finalCell.x), 1.0f, static_cast<float>(play.finalCell.z)}));
    EXPECT_EQ(d.Type.size(), d.Path.size());
}

INSTANTIATE_TEST_SUITE_P(Seeds, GeneratedStageTest, testing::Values(1u, 2u, 3u, 77u, 1234u),
                         [](const testing::TestParamInfo<unsigned>& param) { return "Seed_" + std::to_string(param.param); });

TEST(StageGeneratorTest, RefusesImpossibleControls) {
    GeneratorControls c;
    // Portals come in pairs, so an odd count must be refused, with a message that says even.
    c.portals = 3;
    std::string error;
    EXPECT_FALSE(Generate(1, c, error));
    EXPECT_NE(error.find("even"), std::string::npos) << error;

    // A board with room for one cell of floor cannot hold four coins.
    c = GeneratorControls{};
    c.width = 3;
    c.height = 3;
    c.coins = 4;
    // A low limit ends the hopeless search soon, and the number appears in the message checked
    // below.
    c.attempts = 20;
    EXPECT_FALSE(Generate(1, c, error));
    EXPECT_NE(error.find("no stage after 20 attempts"), std::string::npos) << error;
}

TEST(StageRandomTest, RangesStayInBoundsAndReachEveryValue) {
    StageRandom rng(9);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        // The upper bound is excluded: the values run from -3 to 3, which makes the seven distinct
        // ones expected after the loop.
        const int v = rng.Range(-3, 4);
        ASSERT_GE(v, -3);
        ASSERT_LT(v, 4);
        seen.insert(v);
    }
    EXPECT_EQ(seen.size(), 7u);
    // An empty range gives its lower bound.
    EXPECT_EQ(rng.Range(5, 5), 5);
    // Pick returns an index chosen by weight. With no positive weight it gives -1, and when one
    // entry alone has weight, that index is certain.
    EXPECT_EQ(rng.Pick({0.0, 0.0}), -1);
    EXPECT_EQ(rng.Pick({0.0, 2.0, 0.0}), 1);
}

}  // namespace
}  // namespace quorvale::stages
