// Random fast play on generated boards with rocks and portals: keys come after a random handful of
// frames, often while the piece or a pushed rock is still moving. Whatever the timing, no rock is
// pushed twice, no cell walled twice, the piece never rests off the grid or inside a wall, and a
// piece walled in on all four sides never leaves the stage undecided.
#include "game/GameHarness.h"
#include "platform/physics/RigidBody.h"
#include "puzzle/GameController.h"
#include "puzzle/Player.h"
#include "stagemodel/StageGenerator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <utility>

namespace quorvale::test {
namespace {

stages::GeneratorControls Board(std::mt19937& random) {
    stages::GeneratorControls c;
    c.width = 7 + static_cast<int>(random() % 3);
    c.height = 9 + static_cast<int>(random() % 4);
    c.coins = 4;
    c.rocks = 1 + static_cast<int>(random() % 2);
    c.portals = 2;
    c.difficulty = 5.0;
    c.maxSeconds = 10.0;
    c.extraFloor = 0.5;
    c.portalFloor = 0.5;
    c.candidates = 1;
    return c;
}

bool OnGrid(const glm::vec3& at) { return at.x == std::round(at.x) && at.z == std::round(at.z); }

TEST(FastPlayProperty, RandomFastPlayNeverBreaksTheBoard) {
    std::mt19937 random(11);
    const char keys[] = {'R', 'L', 'U', 'D'};
    int boards = 0;
    for (std::uint32_t seed = 1; boards < 40 && seed < 400; ++seed) {
        std::string error;
        const auto stage = stages::Generate(seed, Board(random), error);
        if (!stage) continue;
        ++boards;
        SCOPED_TRACE("generated stage, seed " + std::to_string(seed));
        GameHarness h;
        h.LoadText(stage->data.Encode());
        for (int move = 0; move < 30 && h.Game().State() == GameController::StageState::Playing; ++move) {
            h.Key(keys[random() % 4]);
            h.RunSeconds(static_cast<float>(random() % 16) / 60.0f);
            const Player& piece = h.Piece();
            if (!piece.IsMoving() && !piece.IsMovingRock()) {
                const glm::vec3 at = h.PiecePosition();
                ASSERT_TRUE(OnGrid(at)) << "piece at rest at " << at.x << ", " << at.z;
                ASSERT_FALSE(h.HasWallAt(static_cast<int>(at.x), static_cast<int>(at.z))) << "piece inside a wall";
            }
        }
        h.RunUntilSettled();
        h.RunSeconds(1.0f);

        EXPECT_EQ(h.Log().Count(LogLevel::Error, "a second push is refused"), 0);
        for (const auto& object : h.GetEngine().ActiveScene().Objects()) {
            if (object->IsDestroyed() || object->tag != "Rock") continue;
            if (Transform* block = object->GetTransform().GetChild(0)) {
                EXPECT_LE(block->Object().GetComponents<RigidBody>().size(), 1u) << "a rock fell twice";
            }
        }
        std::set<std::pair<float, float>> walled;
        for (const auto& cell : h.Game().WallsAdded())
            EXPECT_TRUE(walled.insert(cell).second) << "cell " << cell.first << ", " << cell.second << " walled twice";

        const glm::vec3 at = h.PiecePosition();
        const int x = static_cast<int>(at.x), z = static_cast<int>(at.z);
        const bool boxedIn = h.HasWallAt(x + 1, z) && h.HasWallAt(x - 1, z) && h.HasWallAt(x, z + 1) && h.HasWallAt(x, z - 1);
        if (boxedIn && OnGrid(at)) {
            EXPECT_NE(h.Game().State(), GameController::StageState::Playing) << "walled in, yet undecided";
        }
    }
    EXPECT_GE(boards, 20) << "too few boards generated to say much";
}

}  // namespace
}  // namespace quorvale::test
