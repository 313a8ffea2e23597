// The hand-made stages under tests/fixtures keep the rules that make a description playable, and
// cells are matched by x and z alone, as the board matches them.
#include "core/Position.h"
#include "platform/assets/AssetLoader.h"
#include "puzzle/StageDataObject.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace quorvale {
namespace {

TEST(SameCellTest, MatchesXAndZExactlyAndIgnoresHeight) {
    struct Case {
        Position a;
        Position b;
        bool same;
    };
    const Case cases[] = {
        {{3, 1, 2}, {3, 0, 2}, true},           // a coin above its floor cell
        {{3, 1, 2}, {3, -7.5f, 2}, true},
        {{0, 0, 0}, {-0.0f, 1, -0.0f}, true},   // signed zeros are the same cell
        {{3, 1, 2}, {2, 1, 3}, false},          // x and z swapped
        {{3, 1, 2}, {3, 1, 3}, false},
        {{3, 1, 2}, {4, 1, 2}, false},
        {{3, 1, 2}, {3, 1, 2.0000002f}, false}, // exact equality, no tolerance
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SameCell(c.a, c.b), c.same) << c.a.x << "," << c.a.y << "," << c.a.z << " vs " << c.b.x << ","
                                              << c.b.y << "," << c.b.z;
        // The order of the arguments must not matter, so each pair is also checked the other way
        // round.
        EXPECT_EQ(SameCell(c.b, c.a), c.same);
    }
}

// Loads the stage whose number is the test parameter before each test. The asset root is shared
// process state, so it is saved first and put back in TearDown.
class StageFixtureTest : public testing::TestWithParam<int> {
protected:
    void SetUp() override {
        _previous = AssetLoader::Root();
        AssetLoader::SetRoot(std::filesystem::path(QUORVALE_FIXTURES) / "stages");
        _stage = LoadStage(GetParam());
        // A fatal failure here makes gtest skip the test body, so the tests may dereference _stage
        // without a check. TearDown still runs and restores the root.
        ASSERT_NE(_stage, nullptr);
    }
    void TearDown() override { AssetLoader::SetRoot(_previous); }

    // Ignoring height is what lets a coin at height 1 match the floor cell at height 0 below it.
    static bool Contains(const std::vector<Position>& cells, const Position& p) {
        return std::any_of(cells.begin(), cells.end(), [&](const Position& c) { return SameCell(c, p); });
    }

    std::shared_ptr<const StageDataObject> _stage;

private:
    std::filesystem::path _previous;
};

TEST_P(StageFixtureTest, KeepsTheHeightsOfEachKind) {
    const StageDataObject& s = *_stage;
    EXPECT_EQ(s.StartPoint.y, 1.0f);
    for (const Position& p : s.Path) EXPECT_EQ(p.y, 0.0f);
    for (const Position& p : s.Wall) EXPECT_EQ(p.y, 1.0f);
    for (const Position& p : s.Coin) EXPECT_EQ(p.y, 1.0f);
    for (const Position& p : s.Rock) EXPECT_EQ(p.y, 1.0f);
    for (const Position& p : s.PortalPosition) EXPECT_EQ(p.y, 0.0f);
}

TEST_P(StageFixtureTest, StandsStartCoinsAndRocksOnFloorCells) {
    const StageDataObject& s = *_stage;
    EXPECT_TRUE(Contains(s.Path, s.StartPoint));
    EXPECT_FALSE(s.Coin.empty());
    for (const Position& p : s.Coin) EXPECT_TRUE(Contains(s.Path, p)) << p.x << "," << p.z;
    for (const Position& p : s.Rock) EXPECT_TRUE(Contains(s.Path, p)) << p.x << "," << p.z;
    for (const Position& p : s.Wall) EXPECT_FALSE(Contains(s.Path, p)) << p.x << "," << p.z;
    // Decode accepts lists of different lengths, so this agreement is checked here.
    EXPECT_EQ(s.Type.size(), s.Path.size());
}

TEST_P(StageFixtureTest, EnclosesEveryFloorCell) {
    const StageDataObject& s = *_stage;
    // The four side neighbours; diagonals are not examined, so a corner may stay open. For the
    // cell [1, 0, 1] these are [2, 0, 1], [0, 0, 1], [1, 0, 2] and [1, 0, 0], and a wall at [0, 1,
    // 1] closes the second because height is ignored.
    const Position steps[] = {{1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Position& cell : s.Path) {
        for (const Position& step : steps) {
            const Position next = cell + step;
            EXPECT_TRUE(Contains(s.Path, next) || Contains(s.PortalPosition, next) || Contains(s.Wall, next))
                << "nothing beside " << cell.x << "," << cell.z << " at " << next.x << "," << next.z;
        }
    }
}

TEST_P(StageFixtureTest, LinksEveryPortalToAPortalOfTheStage) {
    const StageDataObject& s = *_stage;
    // Stricter than Decode, which lets the id lists be longer than the portal list.
    ASSERT_EQ(s.PortalId.size(), s.PortalPosition.size());
    ASSERT_EQ(s.PortalLinkId.size(), s.PortalPosition.size());
    for (int link : s.PortalLinkId) {
        EXPECT_NE(std::find(s.PortalId.begin(), s.PortalId.end(), link), s.PortalId.end()) << link;
    }
}

// A new fixture is checked once its number is added here. The generated names may hold just
// letters, digits and underscores, as gtest requires.
INSTANTIATE_TEST_SUITE_P(Stages, StageFixtureTest, testing::Values(1, 2, 3, 4),
                         [](const testing::TestParamInfo<int>& stage) { return "Stage_" + std::to_string(stage.param); });

}  // namespace
}  // namespace quorvale
