/*
 * Sends the piece through portals on small sketched boards and checks position, scale, sounds and
 * walls at chosen moments of the transfer. A swipe slides the piece onto the entry, where it
 * shrinks; it then jumps to the exit and grows back, and counts as moving until the end. Positions
 * are (x, height, z) with z counted from the bottom row, so the second row from the bottom has z =
 * 1.
 */
#include "game/GameHarness.h"
#include "platform/render/ParticleSystem.h"
#include "puzzle/GameController.h"
#include "puzzle/Player.h"
#include "puzzle/Portal.h"
#include "support/StageSketch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace quorvale::test {
namespace {

using ::testing::ElementsAre;

// The pointers belong to the active scene and hold only as long as it does. They come in the
// scene's object order, which the first test relies on to have the entry at index 0.
std::vector<Portal*> Portals(GameHarness& h) {
    std::vector<Portal*> found;
    // Destroyed objects can still be in the scene's list, so they are left out here.
    for (const auto& object : h.GetEngine().ActiveScene().Objects())
        if (auto* portal = object->GetComponent<Portal>(); portal && !object->IsDestroyed()) found.push_back(portal);
    return found;
}

TEST(Portal, ATransferShrinksMovesAndGrowsThePieceOnItsMarks) {
    GameHarness h;
    h.Load({
        "#########",
        "#C###..##",
        "#S.p##q.#",
        "#########",
    });
    // The portals rise into place and take their identifiers from the description.
    h.RunSeconds(1.0f);
    auto portals = Portals(h);
    ASSERT_EQ(portals.size(), 2u);
    EXPECT_EQ(portals[0]->GetTransform().LocalPosition(), glm::vec3(3, 0, 1));
    EXPECT_EQ(portals[0]->Id(), 1);
    EXPECT_EQ(portals[0]->TargetId(), 2);

    EXPECT_EQ(h.Swipe('R'), MoveResult::Slide);
    h.RunSeconds(0.4f);  // two cells onto the portal
    EXPECT_EQ(h.PiecePosition(), glm::vec3(3, 1, 1));
    EXPECT_THAT(h.Sounds(), ElementsAre("PlayPortal"));
    EXPECT_TRUE(portals[0]->BeamUp->Object().ActiveSelf());
    EXPECT_FALSE(portals[1]->BeamUp->Object().ActiveSelf()) << "only the entry shows its beam";
    // Now 0.5 s after the swipe: the piece is already on the exit at x = 6 but still growing,
    // hence still moving. By 0.75 s it has its full size and the transfer is over.
    h.RunSeconds(0.1f);
    EXPECT_EQ(h.PiecePosition(), glm::vec3(6, 1, 1));
    EXPECT_TRUE(h.Piece().IsMoving());
    h.RunSeconds(0.25f);
    EXPECT_NEAR(h.Piece().GetTransform().LocalScale().x, 1.0f, 1e-4);
    EXPECT_FALSE(h.Piece().IsMoving());
    // The next cast starts on the exit cell and does not meet the exit portal.
    EXPECT_EQ(h.Swipe('R'), MoveResult::Slide);
    h.RunUntilSettled();
    // From the exit at x = 6 there is one free cell before the wall at x = 8.
    EXPECT_EQ(h.PiecePosition(), glm::vec3(7, 1, 1));
}

TEST(Portal, AFloorUnderAPortalRetiresAndItsWallStopsTheNextCast) {
    GameHarness h;
    h.Load({
        "########",
        "#C######",
        "#.SP#Q.#",
        "########",
    });
    h.Swipe('R');
    h.RunUntilSettled();
    // The piece starts at x = 2, enters at x = 3 and comes out at x = 5, beyond the wall at x = 4
    // that it could not have passed by sliding.
    EXPECT_EQ(h.PiecePosition(), glm::vec3(5, 1, 1));
    h.RunSeconds(0.1f);
    EXPECT_TRUE(h.HasWallAt(3, 1)) << "the entry portal's floor retired once the piece left it";
    // Off the exit and back: the wall now on the exit portal's cell is met before the portal.
    EXPECT_EQ(h.Swipe('R'), MoveResult::Slide);
    h.RunUntilSettled();
    EXPECT_TRUE(h.HasWallAt(5, 1));
    // Blocked is what tells the wall from the portal. Had the cast met the portal at x = 5 first,
    // the piece would have moved again.
    EXPECT_EQ(h.Swipe('L'), MoveResult::Blocked);
    EXPECT_EQ(h.PiecePosition(), glm::vec3(6, 1, 1));
}

TEST(Portal, APortalLeadingToItselfKeepsThePieceOnTheEntryAtRestingHeight) {
    GameHarness h;
    // The pair {1, 1} gives the portal its own identifier as its target, so entry and exit are the
    // same cell.
    h.LoadText(SketchStage(
        {
            "######",
            "#C####",
            "#S.a.#",
            "######",
        },
        {{1, 1}}));
    h.RunSeconds(1.0f);
    EXPECT_EQ(h.Swipe('R'), MoveResult::Slide);
    h.RunUntilSettled();
    // The piece stops at x = 3 although x = 4 is free, and its height is back at 1, with no offset
    // left over from the shrinking and growing.
    EXPECT_EQ(h.PiecePosition(), glm::vec3(3, 1, 1));
    EXPECT_NEAR(h.Piece().GetTransform().LocalScale().x, 1.0f, 1e-4);
}

}  // namespace
}  // namespace quorvale::test
