#include "PhysicsBoard.h"

#include "platform/log/Log.h"
#include "platform/physics/Physics.h"

#include <gmock/gmock.h>

#include <stdexcept>

namespace quorvale::physics_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using ContactTest = PhysicsBoard;

TEST_F(ContactTest, PieceAtRestTouchesTheTileUnderItOnce) {
    SceneObject& tile = Tile("tile", 0);
    SceneObject& piece = Piece("piece", {0, 1, 0});
    Listen(tile);
    ContactLog& pieceLog = Listen(piece);
    // A piece a hair above its tile touches nothing.
    Listen(Tile("far tile", 3));
    Listen(Piece("floating", {3, 1.01f, 0}));

    Steps(30);
    // The tile's collider is the older one, so its object hears first.
    EXPECT_THAT(journal, ElementsAre("tile.Begin:piece", "piece.Begin:tile"));
    ASSERT_EQ(pieceLog.begins.size(), 1u);
    const Contact& contact = pieceLog.begins[0];
    EXPECT_EQ(contact.other, &tile);
    EXPECT_EQ(contact.otherTag, "TileFloor");
    EXPECT_EQ(contact.otherCollider, tile.GetComponent<BoxCollider>());
    EXPECT_EQ(contact.ownCollider, piece.GetComponent<BoxCollider>());
    EXPECT_EQ(world.ContactCount(), 1u);
}

TEST_F(ContactTest, SlidingPieceBeginsAndEndsEachTileOnce) {
    std::vector<SceneObject*> tiles;
    for (int x = 0; x < 4; ++x) {
        tiles.push_back(&Tile("tile" + std::to_string(x), static_cast<float>(x)));
        Listen(*tiles.back());
    }
    // Every enabled behaviour of an object hears its events; a disabled one does not.
    Listen(*tiles[0], "tile0 second");
    Listen(*tiles[0], "tile0 disabled").SetEnabled(false);
    SceneObject& piece = Piece("piece", {0, 1, 0});
    Listen(piece);

    // The piece slides to x = 3 over 60 frames, as a tween would move it.
    for (int frame = 1; frame <= 60; ++frame) {
        piece.GetTransform().SetLocalPositionX(3.0f * static_cast<float>(frame) / 60.0f);
        engine.Frame(1.0f / 60.0f);
    }
    for (int frame = 0; frame < 30; ++frame) engine.Frame(1.0f / 60.0f);

    EXPECT_THAT(Of("piece"), ElementsAre("piece.Begin:tile0", "piece.Begin:tile1", "piece.End:tile0",
                                         "piece.Begin:tile2", "piece.End:tile1", "piece.Begin:tile3",
                                         "piece.End:tile2"));
    EXPECT_THAT(Of("tile0"), ElementsAre("tile0.Begin:piece", "tile0.End:piece"));
    EXPECT_THAT(Of("tile0 second"), ElementsAre("tile0 second.Begin:piece", "tile0 second.End:piece"));
    EXPECT_THAT(Of("tile0 disabled"), IsEmpty());
    EXPECT_THAT(Of("tile3"), ElementsAre("tile3.Begin:piece"));
}

TEST_F(ContactTest, OnlyCollidersOnABodyMakeContacts) {
    SceneObject& a = Tile("a", 0);
    SceneObject& b = Box("b", "Rock", kWall, {0.5f, 0, 0});
    Listen(a);
    Listen(b);
    Steps(5);
    EXPECT_THAT(journal, IsEmpty()) << "two static colliders never touch";

    b.AddComponent<RigidBody>().isKinematic = true;
    Steps(5);
    EXPECT_THAT(journal, ElementsAre("a.Begin:b", "b.Begin:a"));
}

TEST_F(ContactTest, TwoBodiesTouchingMakeOnePair) {
    Listen(Piece("first", {0, 1, 0}));
    Listen(Piece("second", {0.5f, 1, 0}));
    Steps(3);
    EXPECT_THAT(journal, ElementsAre("first.Begin:second", "second.Begin:first"));
}

TEST_F(ContactTest, LayerMatrixKeepsAPairApart) {
    Listen(Tile("tile", 0));
    Listen(Box("coin", "Coin", kCoin, {0, 1, 0}, glm::vec3(0.3f)));
    Listen(Piece("piece", {0, 1, 0}));
    world.SetLayerCollision(kPlayer, kFloor, false);
    EXPECT_FALSE(world.GetLayerCollision(kFloor, kPlayer)) << "the matrix is symmetric";
    EXPECT_TRUE(world.GetLayerCollision(kPlayer, kCoin));

    Steps(3);
    EXPECT_THAT(Of("piece"), ElementsAre("piece.Begin:coin"));

    journal.clear();
    world.SetLayerCollision(kFloor, kPlayer, true);
    Steps(1);
    EXPECT_THAT(Of("piece"), ElementsAre("piece.Begin:tile"));
}

TEST_F(ContactTest, EventsOfOneStepGoOutAfterAllPairsAreKnown) {
    // The coin, like the game's, switches its collider off on the first touch; the piece still
    // hears of the coin, and the coin never gets an end.
    ContactLog& coinLog = Listen(Box("coin", "Coin", kCoin, {1, 1, 0}, glm::vec3(0.3f)));
    coinLog.onBegin = [](ContactLog& log, const Contact&) {
        log.Object().GetComponent<BoxCollider>()->SetEnabled(false);
    };
    Listen(Tile("tile0", 0));
    Listen(Tile("tile1", 1));
    SceneObject& piece = Piece("piece", {0, 1, 0});
    Listen(piece);
    Steps(1);
    journal.clear();

    piece.GetTransform().SetLocalPositionX(1);
    Steps(5);
    // Ends before begins; each in the creation order of the colliders.
    EXPECT_THAT(journal, ElementsAre("tile0.End:piece", "piece.End:tile0", "coin.Begin:piece", "piece.Begin:coin",
                                     "tile1.Begin:piece", "piece.Begin:tile1"));
}

TEST_F(ContactTest, HandlerCanCastAndAddObjectsDuringDispatch) {
    SceneObject& tile = Tile("tile", 0);
    Wall("wall", 3);
    ContactLog& log = Listen(tile);
    RaycastHit hit;
    bool cast = false;
    log.onBegin = [&](ContactLog&, const Contact&) {
        cast = Physics::LineCast({0, 1, 0}, {10, 1, 0}, hit);
        Wall("added", 0, 1);
    };
    Piece("piece", {0, 1, 0});
    Steps(1);
    ASSERT_TRUE(cast);
    EXPECT_EQ(hit.object->name, "wall") << "the piece holds the start, so the wall is first";
    ASSERT_TRUE(Physics::LineCast({0, 1, 3}, {0, 1, -3}, hit));
    EXPECT_EQ(hit.object->name, "added");
}

TEST_F(ContactTest, FailingHandlerIsLoggedAndOthersStillHear) {
    LogCapture capture;
    SceneObject& tile = Tile("tile", 0);
    Listen(tile, "thrower").onBegin = [](ContactLog&, const Contact&) { throw std::runtime_error("boom"); };
    Listen(tile, "after");
    Listen(Piece("piece", {0, 1, 0}));
    Steps(1);
    EXPECT_EQ(capture.Count(LogLevel::Error, "OnContactBegin of 'tile' failed: boom"), 1);
    EXPECT_THAT(Of("after"), ElementsAre("after.Begin:piece"));
    EXPECT_THAT(Of("piece"), ElementsAre("piece.Begin:tile"));
}

TEST_F(ContactTest, TurnedBlockTouchesOnlyWhereItsBoxReaches) {
    Listen(Tile("tile", 0));
    SceneObject& block = Box("block", "Untagged", kDebris, {1.15f, 0, 1.15f});
    block.GetTransform().SetLocalRotation(Transform::Euler({0, 45, 0}));
    auto& body = block.AddComponent<RigidBody>();
    body.useGravity = false;
    Listen(block);

    // Turned 45 degrees about y, its edge faces the tile's corner: at (1.15, 1.15) that edge
    // lies on x + z = 1.59 and the corner on x + z = 1, while its world-axis bounds, reaching down
    // to 0.44, overlap the tile.
    Steps(3);
    EXPECT_THAT(journal, IsEmpty());

    // Now the edge lies on x + z = 0.89, past the corner.
    block.GetTransform().SetLocalPosition({0.8f, 0, 0.8f});
    Steps(1);
    EXPECT_THAT(journal, ElementsAre("tile.Begin:block", "block.Begin:tile"));
}

// Ways a touching pair can stop counting without the boxes moving apart.
struct LeaveCase {
    const char* name;
    std::function<void(PhysicsBoard&, SceneObject& tile, SceneObject& piece)> leave;
    // Brings the pair back; it must begin again.
    std::function<void(PhysicsBoard&, SceneObject& tile, SceneObject& piece)> restore;
};

void PrintTo(const LeaveCase& c, std::ostream* out) { *out << c.name; }

class ContactLeave : public PhysicsBoard, public ::testing::WithParamInterface<LeaveCase> {
public:
    using PhysicsBoard::engine;
    using PhysicsBoard::Listen;
    using PhysicsBoard::Piece;
    using PhysicsBoard::Tile;
};

TEST_P(ContactLeave, EndsSilentlyAndBeginsAgainWhenBack) {
    SceneObject& tile = Tile("tile", 0);
    SceneObject& piece = Piece("piece", {0, 1, 0});
    Listen(tile);
    Listen(piece);
    Steps(1);
    ASSERT_EQ(journal.size(), 2u);
    journal.clear();

    GetParam().leave(*this, tile, piece);
    Steps(5);
    EXPECT_THAT(journal, IsEmpty());
    EXPECT_EQ(world.ContactCount(), 0u);

    GetParam().restore(*this, tile, piece);
    Steps(1);
    EXPECT_EQ(journal.size(), 2u);
    EXPECT_EQ(world.ContactCount(), 1u);
}

ContactLeave& AsLeave(PhysicsBoard& board) { return static_cast<ContactLeave&>(board); }

const LeaveCase kLeaveCases[] = {
    {"TileColliderSwitchedOff", [](PhysicsBoard&, SceneObject& tile, SceneObject&) {
         tile.GetComponent<BoxCollider>()->SetEnabled(false);
     },
     [](PhysicsBoard&, SceneObject& tile, SceneObject&) { tile.GetComponent<BoxCollider>()->SetEnabled(true); }},
    {"TileDeactivated", [](PhysicsBoard&, SceneObject& tile, SceneObject&) { tile.SetActive(false); },
     [](PhysicsBoard&, SceneObject& tile, SceneObject&) { tile.SetActive(true); }},
    {"PieceDeactivated", [](PhysicsBoard&, SceneObject&, SceneObject& piece) { piece.SetActive(false); },
     [](PhysicsBoard&, SceneObject&, SceneObject& piece) { piece.SetActive(true); }},
    // After the frame the old tile's memory is gone; a new one in its cell must not pass for it.
    {"TileDestroyed", [](PhysicsBoard& b, SceneObject& tile, SceneObject&) { AsLeave(b).engine.Destroy(tile); },
     [](PhysicsBoard& b, SceneObject&, SceneObject&) { AsLeave(b).Listen(AsLeave(b).Tile("tile", 0)); }},
    {"PieceDestroyed", [](PhysicsBoard& b, SceneObject&, SceneObject& piece) { AsLeave(b).engine.Destroy(piece); },
     [](PhysicsBoard& b, SceneObject&, SceneObject&) { AsLeave(b).Listen(AsLeave(b).Piece("piece", {0, 1, 0})); }},
};

INSTANTIATE_TEST_SUITE_P(Cases, ContactLeave, ::testing::ValuesIn(kLeaveCases),
                         [](const ::testing::TestParamInfo<LeaveCase>& param) {
                             return std::string(param.param.name);
                         });

}  // namespace
}  // namespace quorvale::physics_test
