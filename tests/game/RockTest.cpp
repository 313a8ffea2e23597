/*
 * Plays swipes on small text boards and checks what happens between the piece and a rock: reached
 * after a slide, already beside the piece, or on a line with no closing wall. A test loads its
 * board into its own GameHarness, swipes, runs game time in chosen amounts and reads back
 * triggers, vibrations and transforms. Those records grow from the load onwards, so a later check
 * repeats the earlier entries. Board rows run from the top down while z counts up from the bottom
 * row.
 */
#include "game/GameHarness.h"
#include "platform/native/HeadlessNativeServices.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/RigidBody.h"
#include "puzzle/GameController.h"
#include "puzzle/Player.h"
#include "puzzle/Tile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace quorvale::test {
namespace {

using ::testing::ElementsAre;

// Returns the first live object tagged "Rock", or null. The scene owns it, so the pointer must not
// outlive the harness.
SceneObject* RockObject(GameHarness& h) {
    for (const auto& object : h.GetEngine().ActiveScene().Objects())
        if (!object->IsDestroyed() && object->tag == "Rock") return object.get();
    return nullptr;
}

// Keeps repeats, so matching a single "PlayHit" also proves the sound played once.
std::vector<std::string> Only(const std::vector<std::string>& sounds, const std::string& name) {
    std::vector<std::string> picked;
    for (const auto& sound : sounds)
        if (sound == name) picked.push_back(sound);
    return picked;
}

TEST(Rock, ThreeCellsAwayIsReachedThenPushedAndOnlyItsFallReleasesThePiece) {
    GameHarness h;
    h.Load({
        "########",
        "#C######",
        "#S..R..#",
        "########",
    });
    SceneObject* rock = RockObject(h);
    ASSERT_NE(rock, nullptr);
    EXPECT_EQ(h.Swipe('R'), MoveResult::Slide);
    const float began = h.Now();
    // The piece starts at x = 1 and stops at x = 3, beside the rock at x = 4: two cells at 0.2 s
    // make 0.4 s, so 0.35 s is just short of contact.
    h.RunSeconds(0.35f);
    EXPECT_TRUE(h.Native().Vibrations().empty()) << "contact comes when the piece arrives, after 0.4 s";
    EXPECT_EQ(rock->GetTransform().LocalPosition().x, 4.0f);
    h.RunSeconds(0.05f);
    EXPECT_THAT(h.Native().Vibrations(), ElementsAre(50));
    EXPECT_THAT(Only(h.Sounds(), "PlayHit"), ElementsAre("PlayHit"));
    // The contact runs before the slide's own end, which idles the piece on arrival.
    EXPECT_THAT(h.Triggers(), ElementsAre("Run", "Hit", "Idle"));
    EXPECT_EQ(h.PiecePosition(), glm::vec3(3, 1, 1));
    // A second Idle comes in this time while IsMoving stays true, so the Idle trigger does not
    // mean the piece is free.
    h.RunSeconds(0.2f);
    EXPECT_THAT(h.Triggers(), ElementsAre("Run", "Hit", "Idle", "Idle"));
    EXPECT_GT(rock->GetTransform().LocalPosition().x, 4.0f) << "the rock is on its way to the wall";
    EXPECT_TRUE(h.Piece().IsMoving()) << "held until the rock has fallen";

    ASSERT_TRUE(h.RunUntilSettled());
    // 0.4 s to reach the rock, then 0.25 s for each of the rock's three units to the wall cell.
    EXPECT_NEAR(h.Now() - began, 0.4f + 0.75f, 0.05f);
    EXPECT_EQ(rock->GetTransform().LocalPosition(), glm::vec3(7, 1, 1)) << "it ends on the wall's cell";
    EXPECT_FALSE(rock->GetComponent<BoxCollider>()->IsEnabled());
    SceneObject& block = rock->GetTransform().GetChild(0)->Object();
    ASSERT_NE(block.GetComponent<RigidBody>(), nullptr);
    // The falling body sits on the rock's first child; the rock's own transform stays on the wall
    // cell.
    EXPECT_EQ(block.GetComponent<RigidBody>()->velocity.y, -2.5f);
    // Once released, the piece slides on over the rock's old cell.
    EXPECT_EQ(h.Swipe('R'), MoveResult::Slide);
}

TEST(Rock, AnAdjacentRockIsPushedAtOnceAndTheNextSwipeIsTaken) {
    GameHarness h;
    h.Load({
        "#######",
        "#C#####",
        "#.SR..#",
        "#######",
    });
    EXPECT_EQ(h.Swipe('R'), MoveResult::Push);
    EXPECT_THAT(h.Triggers(), ElementsAre("Hit"));
    EXPECT_THAT(h.Native().Vibrations(), ElementsAre(50, 50)) << "the blocked turn and the contact";
    EXPECT_TRUE(h.Piece().IsMovingRock());
    EXPECT_FALSE(h.Piece().IsMoving());
    // The cell at x = 1 is open, so this swipe has somewhere to go.
    EXPECT_EQ(h.Swipe('L'), MoveResult::Slide) << "the piece is free while the rock slides";
}

TEST(Rock, ABoardWhereARocksLineMeetsNoWallIsNotPlayed) {
    GameHarness h;
    // No wall closes the rock's line: the floor is not enclosed, which the checker refuses.
    h.Load({
        "#####",
        "#C###",
        "#SR. ",
        "#####",
    });
    EXPECT_EQ(h.Game().GetPlayer(), nullptr);
    EXPECT_EQ(h.Log().Count(LogLevel::Error, "holds no wall"), 1);
}

}  // namespace
}  // namespace quorvale::test
