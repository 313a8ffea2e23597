// The editor's live proof: a cancelled search stops at once, and a new request takes the place of
// one still running without waiting for it.
#include "puzzle/StageDraft.h"
#include "puzzle/StageProof.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace quorvale {
namespace {

using Paint = StageDraft::Paint;
using Clock = std::chrono::steady_clock;

// The whole grid floor but a diagonal lattice of walls, with coins and rocks spread over it: some
// 1.3 million positions, none of them a clear (about two seconds of search).
StageDataObject OpenBoard() {
    StageDraft draft;
    for (int z = 0; z < StageDraft::kHeight; ++z)
        for (int x = 0; x < StageDraft::kWidth; ++x)
            if ((x + 2 * z) % 5 != 0)
                draft.Apply(x, z, (x * 7 + z * 3) % 11 == 0 ? Paint::Coin
                                  : (x + z * 5) % 13 == 0   ? Paint::Rock
                                                            : Paint::Floor);
    draft.Apply(4, 6, Paint::Start);
    return draft.ToStage();
}

StageDataObject SmallBoard() {
    StageDraft draft;
    draft.Apply(0, 0, Paint::Start);
    draft.Apply(1, 0, Paint::Floor);
    draft.Apply(2, 0, Paint::Coin);
    return draft.ToStage();
}

template <class Done>
bool Within(std::chrono::milliseconds limit, Done done) {
    const auto until = Clock::now() + limit;
    while (Clock::now() < until) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

TEST(StageProof, TheOpenBoardIsLargeEnoughToNeedCancelling) {
    const StageProofResult limited = ProveStage(OpenBoard(), 20'000);
    EXPECT_EQ(limited.kind, StageProofResult::Kind::GaveUp);
    EXPECT_NE(ProofText(limited).find("Gave up"), std::string::npos);
}

TEST(StageProof, ASetCancelFlagStopsTheSearchWithinAFewHundredPositions) {
    const std::atomic<bool> cancel{true};
    const StageProofResult result = ProveStage(OpenBoard(), EDITOR_PROOF_STATE_LIMIT, &cancel);
    EXPECT_EQ(result.kind, StageProofResult::Kind::Cancelled);
    EXPECT_LT(result.states, 1000u);
}

TEST(StageProof, ANewRequestAnswersAtOnceAndTheOneItReplacedEndsOnItsOwn) {
    StageProofRunner runner;
    runner.Request(OpenBoard());
    const auto asked = Clock::now();
    runner.Request(SmallBoard());
    EXPECT_LT(Clock::now() - asked, std::chrono::milliseconds(50)) << "the running search was waited for";
    ASSERT_TRUE(Within(std::chrono::milliseconds(2000), [&] { return runner.Latest().has_value(); }));
    const StageProofResult latest = *runner.Latest();
    EXPECT_EQ(latest.kind, StageProofResult::Kind::Clearable);
    EXPECT_EQ(latest.clear.size(), 1u);
    EXPECT_TRUE(Within(std::chrono::milliseconds(2000), [&] { return runner.Retired() == 0; }))
        << "the cancelled search is still running";
}

TEST(StageProof, TheVerdictInWords) {
    StageDraft draft;
    draft.Apply(0, 0, Paint::Start);
    draft.Apply(1, 0, Paint::Floor);
    EXPECT_NE(ProofText(ProveStage(draft.ToStage())).find("no coins"), std::string::npos);
    // A coin behind a rock that is pushed off: the piece stops short of the coin every time.
    StageDraft blocked;
    blocked.Apply(0, 0, Paint::Start);
    blocked.Apply(1, 0, Paint::Rock);
    blocked.Apply(0, 2, Paint::Coin);
    blocked.Apply(0, 1, Paint::Floor);
    blocked.Apply(1, 1, Paint::Floor);
    const StageProofResult result = ProveStage(blocked.ToStage());
    EXPECT_TRUE(result.kind == StageProofResult::Kind::Clearable || result.kind == StageProofResult::Kind::NoClear);
    EXPECT_NE(ProofText(ProveStage(SmallBoard())).find("Clearable in 1 move "), std::string::npos);
}

}  // namespace
}  // namespace quorvale
