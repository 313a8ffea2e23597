// The grid the world files colliders in: what must still be found once boxes move, grow past the
// grid or sit far down a long line.
#include "PhysicsBoard.h"

#include "platform/physics/Physics.h"

#include <gmock/gmock.h>

namespace quorvale::physics_test {
namespace {

using GridTest = PhysicsBoard;

std::string Hit(const glm::vec3& start, const glm::vec3& end) {
    RaycastHit hit;
    return Physics::LineCast(start, end, hit) ? hit.object->name : std::string("none");
}

TEST_F(GridTest, AMovedColliderIsFoundAtItsNewCellsFromTheNextFrame) {
    SceneObject& wall = Wall("wall", 5.0f);
    Steps(1);
    EXPECT_EQ(Hit({0, 1, 0}, {10, 1, 0}), "wall");
    // Moved off the line, then onto another one far away.
    wall.GetTransform().SetLocalPosition({40.0f, 1.0f, 30.0f});
    Steps(1);
    EXPECT_EQ(Hit({0, 1, 0}, {10, 1, 0}), "none");
    EXPECT_EQ(Hit({40, 1, 0}, {40, 1, 50}), "wall");
    // Moved, and met by a cast at its old cells before the world looked again: it still goes to
    // its new cells.
    wall.GetTransform().SetLocalPosition({5.0f, 1.0f, 0.0f});
    Steps(1);
    EXPECT_EQ(Hit({0, 1, 0}, {10, 1, 0}), "wall");
    wall.GetTransform().SetLocalPosition({5.0f, 1.0f, 30.0f});
    EXPECT_EQ(Hit({0, 1, 0}, {10, 1, 0}), "none");
    Steps(1);
    EXPECT_EQ(Hit({5, 1, 20}, {5, 1, 40}), "wall");
}

// A box that moves within its cells keeps them and is tested where it is now: rising in place,
// it is met at its new height and no longer at its old one.
TEST_F(GridTest, ABoxMovedWithinItsCellsIsMetWhereItIsNow) {
    SceneObject& wall = Wall("wall", 5.0f);
    Steps(1);
    EXPECT_EQ(Hit({0, 1, 0}, {10, 1, 0}), "wall");
    for (const float height : {3.0f, 6.5f}) {
        wall.GetTransform().SetLocalPositionY(height);
        Steps(1);
        EXPECT_EQ(Hit({0, 1, 0}, {10, 1, 0}), "none") << height;
        EXPECT_EQ(Hit({0, height, 0}, {10, height, 0}), "wall") << height;
    }
    // Nudged along x within the same cells: the hit is at its new face.
    wall.GetTransform().SetLocalPositionX(5.2f);
    Steps(1);
    RaycastHit hit;
    ASSERT_TRUE(Physics::LineCast({0, 6.5f, 0}, {10, 6.5f, 0}, hit));
    EXPECT_NEAR(hit.point.x, 4.7f, 1e-4f);
}

TEST_F(GridTest, BoxesFollowTheirParentsAndNewParentsAcrossCells) {
    SceneObject& group = engine.CreateObject("group");
    SceneObject& wall = Wall("wall", 5.0f);
    wall.GetTransform().SetParent(&group.GetTransform());
    SceneObject& other = engine.CreateObject("other");
    other.GetTransform().SetLocalPosition({0.0f, 0.0f, 60.0f});
    Steps(1);
    EXPECT_EQ(Hit({0, 1, 0}, {10, 1, 0}), "wall");
    // The parent moves: the box goes with it, far from where it was filed.
    group.GetTransform().SetLocalPosition({0.0f, 0.0f, 30.0f});
    Steps(1);
    EXPECT_EQ(Hit({0, 1, 0}, {10, 1, 0}), "none");
    EXPECT_EQ(Hit({0, 1, 30}, {10, 1, 30}), "wall");
    // Put under another parent, keeping its local place.
    wall.GetTransform().SetParent(&other.GetTransform(), false);
    Steps(1);
    EXPECT_EQ(Hit({0, 1, 30}, {10, 1, 30}), "none");
    EXPECT_EQ(Hit({0, 1, 60}, {10, 1, 60}), "wall");
    // Moved and then destroyed before the world looked again: gone, and nothing else is hurt.
    SceneObject& brief = Wall("brief", 7.0f);
    Steps(1);
    brief.GetTransform().SetLocalPositionX(8.0f);
    engine.Destroy(brief);
    Steps(1);
    EXPECT_EQ(Hit({0, 1, 0}, {10, 1, 0}), "none");
    EXPECT_EQ(Hit({0, 1, 60}, {10, 1, 60}), "wall");
}

TEST_F(GridTest, LongLinesAndLargeBoxesFindTheNearestAndTheEarlierOnATie) {
    // Beyond many empty cells, and a box spanning more cells than the grid files.
    Wall("far", 150.0f);
    Box("slab", "Wall", kWall, {90.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 400.0f});
    Steps(1);
    EXPECT_EQ(Hit({0, 1, 0}, {200, 1, 0}), "slab");
    EXPECT_EQ(Hit({95, 1, 0}, {200, 1, 0}), "far");
    // Two boxes entered at the same point: the one made first.
    Wall("twinA", -20.0f);
    Wall("twinB", -20.0f);
    EXPECT_EQ(Hit({0, 1, 0}, {-100, 1, 0}), "twinA");
    // A diagonal through cell corners.
    Box("corner", "Wall", kWall, {7.0f, 1.0f, 7.0f});
    EXPECT_EQ(Hit({0.5f, 1, 0.5f}, {20.5f, 1, 20.5f}), "corner");
}

TEST_F(GridTest, ABodyTouchesWhatItFallsOntoAcrossCells) {
    // A falling block meets a trigger far below that spans the board, and a tile beside its path.
    Box("trigger", "DestroyTrigger", kTrigger, {0.0f, -30.0f, 0.0f}, {500.0f, 1.0f, 500.0f});
    SceneObject& block = Box("block", "Block", kDebris, {12.5f, 0.0f, 3.5f});
    block.AddComponent<RigidBody>();
    Listen(block);
    Steps(200);
    EXPECT_THAT(Of("block"), ::testing::Contains("block.Begin:trigger"));
}

}  // namespace
}  // namespace quorvale::physics_test
