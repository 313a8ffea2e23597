/*
 * Builds small boards of boxes and casts segments through them, checking which collider is met
 * first, at what distance, and what the hit reports. A table of cases feeds one parameterised
 * test: each row holds a builder that fills the fixture's board, the segment, the mask and the
 * expected answer. The tests after it change transforms between casts, cast with no physics world,
 * and add the world after some colliders exist. No frame is stepped here, so casts have to answer
 * from the state of the objects at the moment of the call.
 */
#include "PhysicsBoard.h"

#include "platform/physics/Physics.h"

#include <gmock/gmock.h>

#include <cmath>

namespace quorvale::physics_test {
namespace {

struct CastCase {
    const char* name;
    std::function<void(PhysicsBoard&)> build;
    glm::vec3 start;
    glm::vec3 end;
    int mask;
    // Name of the object hit, or nullptr for a miss.
    const char* expected;
    // Measured from start to the point where the segment enters the box. It is not read for a
    // miss, so those rows pass 0.
    float distance;
};

// GoogleTest finds this by argument lookup and prints the case name in failures instead of the raw
// bytes of the struct.
void PrintTo(const CastCase& c, std::ostream* out) { *out << c.name; }

class LineCastCase : public PhysicsBoard, public ::testing::WithParamInterface<CastCase> {
public:
    // The builders below reach the fixture's helpers through this.
    using PhysicsBoard::Box;
    using PhysicsBoard::engine;
    using PhysicsBoard::Piece;
    using PhysicsBoard::Tile;
    using PhysicsBoard::Wall;
};

// Every case casts at the piece's height, y = 1, from the origin along +x unless it says otherwise.
const glm::vec3 kOrigin{0.0f, 1.0f, 0.0f};
const glm::vec3 kFarRight{10.0f, 1.0f, 0.0f};
const int kDefault = LayerMask::kDefaultRaycastLayers;

// The table stores builders that take a PhysicsBoard, because CastCase is declared before
// LineCastCase. The wrapper casts the board back down, which is valid only while the caller is a
// LineCastCase, as it is in the test below. Mask and end points come last so that most rows can
// leave them out.
CastCase Case(const char* name, std::function<void(LineCastCase&)> build, const char* expected, float distance,
              int mask = kDefault, glm::vec3 start = kOrigin, glm::vec3 end = kFarRight) {
    return {name, [build](PhysicsBoard& board) { build(static_cast<LineCastCase&>(board)); }, start, end, mask,
            expected, distance};
}

const CastCase kCases[] = {
    Case("NearestOfTwo",
         [](LineCastCase& b) {
             // The further wall is made first, so an answer that went by creation order instead of
             // distance would fail.
             b.Wall("far", 5);
             b.Wall("near", 3);
         },
         "near", 2.5f),
    Case("BackwardsAlongMinusX",
         [](LineCastCase& b) {
             b.Wall("east", 3);
             b.Wall("west", -3);
         },
         "west", 2.5f, kDefault, kOrigin, {-10.0f, 1.0f, 0.0f}),
    Case("WallMetBeforePortalOnItsCell",
         [](LineCastCase& b) {
             // The portal reaches up to y = 1.1, so the cast at y = 1 does cross it, but at 3 -
             // 0.4 = 2.6, just behind the wall's face at 2.5.
             b.Box("portal", "Portal", kPortal, {3, 0, 0}, {0.8f, 2.2f, 0.8f});
             b.Wall("wall", 3);
         },
         "wall", 2.5f),
    Case("StartInsideIsSkipped",
         [](LineCastCase& b) {
             b.Piece("piece", kOrigin);
             b.Wall("wall", 3);
         },
         "wall", 2.5f),
    Case("StartOnFaceIsSkipped",
         [](LineCastCase& b) {
             // This wall spans 0.5 to 1.5 and the cast starts exactly on its near face, which
             // counts as starting inside. The next wall's face at 2.5 is then 2.0 away.
             b.Wall("touching", 1);
             b.Wall("wall", 3);
         },
         "wall", 2.0f, kDefault, {0.5f, 1.0f, 0.0f}),
    Case("MaskLeavesOutOtherLayers",
         [](LineCastCase& b) {
             b.Box("floorish", "TileFloor", kFloor, {2, 1, 0});
             b.Wall("wall", 4);
         },
         "wall", 3.5f, LayerMask::Of(kWall)),
    Case("DefaultMaskSkipsIgnoreRaycast",
         [](LineCastCase& b) {
             b.Box("ignored", "Untagged", LayerMask::kIgnoreRaycastLayer, {2, 1, 0});
             b.Wall("wall", 4);
         },
         "wall", 3.5f),
    Case("AllLayersSeeIgnoreRaycast",
         [](LineCastCase& b) {
             b.Box("ignored", "Untagged", LayerMask::kIgnoreRaycastLayer, {2, 1, 0});
             b.Wall("wall", 4);
         },
         "ignored", 1.5f, LayerMask::kAllLayers),
    Case("DisabledColliderIgnored",
         [](LineCastCase& b) {
             b.Wall("near", 3).GetComponent<BoxCollider>()->SetEnabled(false);
             b.Wall("far", 5);
         },
         "far", 4.5f),
    Case("InactiveParentIgnored",
         [](LineCastCase& b) {
             SceneObject& group = b.engine.CreateObject("group");
             b.Box("near", "Wall", kWall, {3, 1, 0}, glm::vec3(1.0f), &group.GetTransform());
             group.SetActive(false);
             b.Wall("far", 5);
         },
         "far", 4.5f),
    Case("DestroyedIgnoredAtOnce",
         [](LineCastCase& b) {
             // No frame runs between the destroy and the cast, so the collider has to drop out at
             // once, not at the end of a frame.
             b.engine.Destroy(b.Wall("near", 3));
             b.Wall("far", 5);
         },
         "far", 4.5f),
    Case("TieGoesToEarlierCollider",
         [](LineCastCase& b) {
             // Both boxes enter at x = 2.5; the earlier one is larger and further from the start.
             b.Box("older", "Wall", kWall, {3.25f, 1, 0}, {1.5f, 1, 1});
             b.Wall("newer", 3);
         },
         "older", 2.5f),
    Case("TieOfIdenticalBoxes",
         [](LineCastCase& b) {
             b.Wall("older", 3);
             b.Wall("newer", 3);
         },
         "older", 2.5f),
    Case("RotatedBoxMetAtItsCorner",
         [](LineCastCase& b) {
             // Turned by 45 degrees, the unit box points a corner at the start. Half its diagonal
             // is sqrt(0.5), about 0.707, so it is met at about 3.293 instead of 3.5.
             b.Wall("diamond", 4).GetTransform().SetLocalRotation(Transform::Euler({0, 45, 0}));
         },
         "diamond", 4.0f - std::sqrt(0.5f)),
    Case("QuarterTurnedParentTurnsTheBox",
         [](LineCastCase& b) {
             // The box's z size of 3 must turn with the parent: 4 - 1.5 gives 2.5, while an
             // unturned box would be met at 3.5.
             SceneObject& group = b.engine.CreateObject("group");
             group.GetTransform().SetLocalPosition({2, 0, 0});
             group.GetTransform().SetLocalRotation(Transform::Euler({0, 90, 0}));
             // Local (0, 1, 2) lands on (4, 1, 0); its long local z side lies along world x.
             b.Box("long", "Wall", kWall, {0, 1, 2}, {1, 1, 3}, &group.GetTransform());
         },
         "long", 2.5f),
    Case("ScaledObject",
         [](LineCastCase& b) { b.Wall("wide", 5).GetTransform().SetLocalScale({3, 1, 1}); },
         "wide", 3.5f),
    Case("OffsetCentre",
         [](LineCastCase& b) { b.Wall("offset", 5).GetComponent<BoxCollider>()->center = {-1, 0, 0}; },
         "offset", 3.5f),
    Case("GrazingTheTopFace",
         [](LineCastCase& b) { b.Wall("wall", 3); },
         "wall", 2.5f, kDefault, {0, 1.5f, 0}, {10, 1.5f, 0}),
    Case("SegmentEndingOnAFaceHits",
         [](LineCastCase& b) { b.Wall("wall", 5); },
         "wall", 4.5f, kDefault, kOrigin, {4.5f, 1, 0}),
    Case("SegmentEndingShortMisses", [](LineCastCase& b) { b.Wall("wall", 5); }, nullptr, 0.0f, kDefault, kOrigin,
         {4.4f, 1, 0}),
    Case("PassingBesideMisses", [](LineCastCase& b) { b.Wall("wall", 3, 2); }, nullptr, 0.0f),
    Case("ZeroLengthOutsideMisses", [](LineCastCase& b) { b.Wall("wall", 3); }, nullptr, 0.0f, kDefault, kOrigin,
         kOrigin),
    Case("ZeroLengthInsideMisses", [](LineCastCase& b) { b.Wall("wall", 0); }, nullptr, 0.0f, kDefault, kOrigin,
         kOrigin),
    Case("DownwardProbeReachesTileUnderPortal",
         [](LineCastCase& b) {
             // The probe starts at y = 1, inside both the piece (0.5 to 1.5) and the portal (up to
             // 1.1), so both are skipped. The tile's top at 0.5 is the first face entered.
             b.Tile("tile", 0);
             b.Box("portal", "Portal", kPortal, {0, 0, 0}, {0.8f, 2.2f, 0.8f});
             b.Piece("piece", kOrigin);
         },
         "tile", 0.5f, kDefault, kOrigin, {0, 0, 0}),
};

TEST_P(LineCastCase, FindsTheFirstColliderCrossed) {
    const CastCase& c = GetParam();
    c.build(*this);
    RaycastHit hit;
    const bool found = world.LineCast(c.start, c.end, hit, c.mask);
    if (!c.expected) {
        // A wrong hit may still lack an object, so the message checks before reading the name.
        EXPECT_FALSE(found) << "hit " << (hit.object ? hit.object->name : "?");
        EXPECT_EQ(hit.collider, nullptr);
        return;
    }
    ASSERT_TRUE(found);
    EXPECT_EQ(hit.object->name, c.expected);
    EXPECT_NEAR(hit.distance, c.distance, 1e-5f);
    // Computed only after a hit is confirmed: the zero-length rows expect a miss and have returned
    // by now, and normalising their zero vector would give no usable direction.
    const glm::vec3 direction = glm::normalize(c.end - c.start);
    const glm::vec3 expectedPoint = c.start + direction * c.distance;
    EXPECT_NEAR(hit.point.x, expectedPoint.x, 1e-5f);
    EXPECT_NEAR(hit.point.y, expectedPoint.y, 1e-5f);
    EXPECT_NEAR(hit.point.z, expectedPoint.z, 1e-5f);
}

// The case name becomes part of the test name, so names must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, LineCastCase, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<CastCase>& param) { return std::string(param.param.name); });

class Marker : public Behaviour {};

using LineCastTest = PhysicsBoard;

TEST_F(LineCastTest, HitCarriesColliderTagObjectAndBehaviours) {
    SceneObject& wall = Wall("wall", 3);
    Marker& marker = wall.AddComponent<Marker>();

    RaycastHit hit;
    ASSERT_TRUE(Physics::LineCast(kOrigin, kFarRight, hit, LayerMask::Of(kWall)));
    EXPECT_EQ(hit.collider, wall.GetComponent<BoxCollider>());
    EXPECT_EQ(hit.object, &wall);
    EXPECT_EQ(hit.tag, "Wall");
    EXPECT_EQ(hit.GetComponent<Marker>(), &marker);
    EXPECT_EQ(hit.GetTransform(), &wall.GetTransform());

    // The filled hit is passed in again on purpose, so that anything left from the first cast
    // would show. This segment runs along z and passes the wall, which starts at x = 2.5.
    EXPECT_FALSE(Physics::LineCast(kOrigin, {0, 1, 10}, hit));
    EXPECT_EQ(hit.object, nullptr) << "a miss resets the result";
    EXPECT_TRUE(hit.tag.empty());
}

TEST_F(LineCastTest, FollowsTransformsChangedAfterACast) {
    SceneObject& wall = Wall("wall", 3);
    RaycastHit hit;
    ASSERT_TRUE(world.LineCast(kOrigin, kFarRight, hit));
    EXPECT_FLOAT_EQ(hit.distance, 2.5f);

    // Every change from here on is followed directly by a cast. The wall's face goes to 6 - 0.5 =
    // 5.5.
    wall.GetTransform().SetLocalPositionX(6);
    ASSERT_TRUE(world.LineCast(kOrigin, kFarRight, hit));
    EXPECT_FLOAT_EQ(hit.distance, 5.5f) << "the object moved";

    // The parent's -2 puts the wall's centre at x = 4, though its local position is still 6.
    root.GetTransform().SetLocalPositionX(-2);
    ASSERT_TRUE(world.LineCast(kOrigin, kFarRight, hit));
    EXPECT_FLOAT_EQ(hit.distance, 3.5f) << "its parent moved";

    // Widened to 3, the box around x = 4 reaches back to 4 - 1.5 = 2.5.
    wall.GetComponent<BoxCollider>()->size.x = 3;
    ASSERT_TRUE(world.LineCast(kOrigin, kFarRight, hit));
    EXPECT_FLOAT_EQ(hit.distance, 2.5f) << "the collider grew";

    // Detaching keeps the world position: the centre stays at x = 4 and the distance at 2.5. Had
    // the local 6 been kept, the face would be at 4.5.
    wall.GetTransform().SetParent(nullptr);
    root.GetTransform().SetLocalPositionX(100);
    ASSERT_TRUE(world.LineCast(kOrigin, kFarRight, hit));
    EXPECT_FLOAT_EQ(hit.distance, 2.5f) << "detached from the parent that moved away";
}

// A plain TEST with its own engine, since the PhysicsBoard fixture always adds a physics world.
TEST(LineCastWithoutWorld, MissesAndLeavesTheHitEmpty) {
    Engine engine;
    SceneObject& wall = engine.CreateObject("wall");
    wall.GetTransform().SetLocalPosition({3, 1, 0});
    wall.AddComponent<BoxCollider>();
    RaycastHit hit;
    // A leftover value, to show that the miss clears the hit even with no world to ask.
    hit.distance = 7;
    EXPECT_FALSE(Physics::LineCast(kOrigin, kFarRight, hit));
    EXPECT_EQ(hit.distance, 0.0f);
}

// All three walls share one place, so each cast is a tie that only creation order can settle.
// Disabling the winner each time uncovers the next: older, survivor, newer.
TEST(LineCastWorldAddedLate, SeesCollidersMadeBeforeItInCreationOrder) {
    Engine engine;
    auto wall = [&](const std::string& name) -> SceneObject& {
        SceneObject& object = engine.CreateObject(name);
        object.GetTransform().SetLocalPosition({3, 1, 0});
        object.AddComponent<BoxCollider>();
        return object;
    };
    SceneObject& older = wall("older");
    SceneObject& survivor = wall("survivor");
    engine.DontDestroyOnLoad(survivor);  // found first: the persistent scene is walked first
    PhysicsWorld& world = engine.AddSystem<PhysicsWorld>();
    wall("newer");

    RaycastHit hit;
    ASSERT_TRUE(world.LineCast(kOrigin, kFarRight, hit));
    EXPECT_EQ(hit.object, &older);
    older.GetComponent<BoxCollider>()->SetEnabled(false);
    ASSERT_TRUE(world.LineCast(kOrigin, kFarRight, hit));
    EXPECT_EQ(hit.object, &survivor);
    survivor.GetComponent<BoxCollider>()->SetEnabled(false);
    ASSERT_TRUE(world.LineCast(kOrigin, kFarRight, hit));
    EXPECT_EQ(hit.object->name, "newer");
}

}  // namespace
}  // namespace quorvale::physics_test
