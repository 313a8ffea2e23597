// The editor's draft: undo and redo over edits, the one start, and the stages it writes: every
// shipped stage laid onto the grid and written back is accepted by the checker and clears in the
// same number of moves.
#include "platform/assets/AssetLoader.h"
#include "puzzle/StageDraft.h"
#include "puzzle/StageProof.h"
#include "puzzle/model/StageChecker.h"

#include <gtest/gtest.h>

namespace quorvale {
namespace {

using Paint = StageDraft::Paint;

// Apply reports whether the cell changed, and a call that changes nothing must not enter the
// history, or an undo would seem to do nothing. The three real edits are undone from the last one
// back: the rock, then the coin, and one redo brings back the coin.
TEST(StageDraft, UndoAndRedoWalkTheEditsAndANewEditDropsWhatWasUndone) {
    StageDraft draft;
    EXPECT_FALSE(draft.Apply(0, 0, Paint::Empty)) << "erasing an empty cell is no edit";
    EXPECT_FALSE(draft.CanUndo());
    ASSERT_TRUE(draft.Apply(1, 1, Paint::Start));
    ASSERT_TRUE(draft.Apply(2, 1, Paint::Coin));
    ASSERT_TRUE(draft.Apply(3, 1, Paint::Rock));
    EXPECT_FALSE(draft.Apply(3, 1, Paint::Rock)) << "painting a cell as it is is no edit";

    ASSERT_TRUE(draft.Undo());
    EXPECT_EQ(draft.At(3, 1).paint, Paint::Empty);
    ASSERT_TRUE(draft.Undo());
    EXPECT_EQ(draft.At(2, 1).paint, Paint::Empty);
    ASSERT_TRUE(draft.Redo());
    EXPECT_EQ(draft.At(2, 1).paint, Paint::Coin);
    EXPECT_TRUE(draft.CanRedo());

    // Painted on a different cell from the undone rock, so the redo is lost because an edit was
    // made, not because its cell was taken.
    ASSERT_TRUE(draft.Apply(4, 1, Paint::Floor));
    EXPECT_FALSE(draft.CanRedo()) << "the rock undone is gone once another edit is made";
    EXPECT_FALSE(draft.Redo());
    EXPECT_EQ(draft.At(3, 1).paint, Paint::Empty);
    // Undo returns false once the history is empty, which ends the loop.
    while (draft.Undo()) {
    }
    EXPECT_EQ(draft.Count(Paint::Start) + draft.Count(Paint::Coin) + draft.Count(Paint::Floor), 0);
}

// Painting a second start changes two cells, (5, 5) to Start and (1, 1) to Floor. One undo puts
// both back, so the two changes must be stored as a single edit; otherwise an undo could leave the
// draft with no start.
TEST(StageDraft, TheStartIsOneCellAndMovingItLeavesFloorThatUndoTakesBack) {
    StageDraft draft;
    draft.Apply(1, 1, Paint::Start);
    draft.Apply(5, 5, Paint::Start);
    EXPECT_EQ(draft.Count(Paint::Start), 1);
    EXPECT_EQ(draft.At(1, 1).paint, Paint::Floor);
    draft.Undo();
    EXPECT_EQ(draft.At(1, 1).paint, Paint::Start);
    EXPECT_EQ(draft.At(5, 5).paint, Paint::Empty);
}

TEST(StageDraft, PortalsArePairedOrChainedByTheirNumbers) {
    StageDraft draft;
    draft.Apply(0, 5, Paint::Portal);  // 1
    draft.Apply(4, 5, Paint::Portal);  // 2
    draft.Apply(2, 1, Paint::Portal);  // 3
    struct Case {
        StageDraft::Links links;
        int targets[3];
    };
    // Numbers follow the order of painting, not the position on the grid. As pairs, 1 and 2 lead
    // to each other and 3, left without a partner, leads to itself; as a chain, 1 leads to 2, 2 to
    // 3 and 3 back to 1.
    for (const Case& c : {Case{StageDraft::Links::Pairs, {2, 1, 3}}, Case{StageDraft::Links::Chain, {2, 3, 1}}}) {
        draft.SetLinks(c.links);
        EXPECT_EQ(draft.PortalNumber(2, 1), 3);
        EXPECT_EQ(draft.PortalTarget(0, 5), c.targets[0]);
        EXPECT_EQ(draft.PortalTarget(4, 5), c.targets[1]);
        EXPECT_EQ(draft.PortalTarget(2, 1), c.targets[2]);
    }
    // An erased portal's number goes to the next one painted.
    draft.SetLinks(StageDraft::Links::Pairs);
    // Erasing does not renumber the others: 2 and 3 keep their numbers, and pairing goes by the
    // portals present. When 1 is filled again, it pairs with 2 as before.
    draft.Apply(0, 5, Paint::Empty);
    EXPECT_EQ(draft.PortalTarget(4, 5), 3) << "2 and 3 pair while 1 is missing";
    draft.Apply(6, 6, Paint::Portal);
    EXPECT_EQ(draft.PortalNumber(6, 6), 1);
    EXPECT_EQ(draft.PortalTarget(6, 6), 2);
}

// No wall is painted here, even though the cells touch the grid's edge; ToStage has to supply the
// walls that enclose the floor. The finished stage clears with one swipe from x = 0 over the coin
// at x = 2.
TEST(StageDraft, APaintedStageIsWalledAsTheCheckerWantsAndNamesWhatIsMissing) {
    StageDraft draft;
    draft.Apply(0, 0, Paint::Start);
    draft.Apply(1, 0, Paint::Floor);
    EXPECT_EQ(stages::CheckStage(draft.ToStage(), "draft").size(), 1u) << "only the missing coin";
    draft.Apply(2, 0, Paint::Coin);
    EXPECT_TRUE(stages::CheckStage(draft.ToStage(), "draft").empty());
    const StageProofResult proof = ProveStage(draft.ToStage());
    ASSERT_EQ(proof.kind, StageProofResult::Kind::Clearable);
    EXPECT_EQ(proof.clear.size(), 1u);
}

// A round trip from stage file to draft and back to stage. The root must be set before the first
// LoadStage, and SCOPED_TRACE names the stage in a failure.
TEST(StageDraft, EveryShippedStageLaidOnTheGridComesBackPlayableWithTheSameFewestMoves) {
    AssetLoader::SetRoot(QUORVALE_STAGE_ASSETS);
    for (int stage = 1; stage <= 82; ++stage) {
        SCOPED_TRACE("stage " + std::to_string(stage));
        const auto shipped = LoadStage(stage);
        ASSERT_TRUE(shipped);
        std::string error;
        const auto draft = StageDraft::FromStage(*shipped, error);
        ASSERT_TRUE(draft) << error;
        const StageDataObject made = draft->ToStage();
        // Compared with an empty list rather than tested with empty(), so a failure prints the
        // checker's complaints.
        EXPECT_EQ(stages::CheckStage(made, "made"), std::vector<std::string>{});
        EXPECT_EQ(made.Coin.size(), shipped->Coin.size());
        EXPECT_EQ(made.Rock.size(), shipped->Rock.size());
        const StageProofResult before = ProveStage(*shipped), after = ProveStage(made);
        ASSERT_EQ(after.kind, StageProofResult::Kind::Clearable);
        // Compares the number of moves and not the moves themselves, as two clears of equal length
        // may take different routes.
        EXPECT_EQ(after.clear.size(), before.clear.size());
    }
}

TEST(StageDraft, StagesTheEditorCannotHoldAreRefusedWithTheReason) {
    StageDraft wide;
    for (int x = 0; x < StageDraft::kWidth; ++x) wide.Apply(x, 0, Paint::Floor);
    StageDataObject tooWide = wide.ToStage();
    // Path and Type run in parallel, so the extra tile needs an entry in both.
    tooWide.Path.emplace_back(static_cast<float>(StageDraft::kWidth + 1), 0.0f, 1.0f);
    tooWide.Type.push_back(Tile_13);
    std::string error;
    EXPECT_FALSE(StageDraft::FromStage(tooWide, error));
    EXPECT_NE(error.find("larger"), std::string::npos) << error;

    // Two portals that both lead to the first: neither pairs nor a chain.
    StageDraft portals;
    portals.Apply(0, 0, Paint::Start);
    portals.Apply(1, 0, Paint::Portal);
    portals.Apply(2, 0, Paint::Portal);
    portals.Apply(3, 0, Paint::Portal);
    StageDataObject odd = portals.ToStage();
    // Three painted portals would be linked 2, 1, 3 as pairs or 2, 3, 1 as a chain. 1, 1, 1
    // matches neither, so the draft has no link mode that could hold it.
    odd.PortalLinkId = {1, 1, 1};
    EXPECT_FALSE(StageDraft::FromStage(odd, error));
    EXPECT_NE(error.find("linked"), std::string::npos) << error;
}

}  // namespace
}  // namespace quorvale
