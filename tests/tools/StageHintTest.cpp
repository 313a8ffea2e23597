// The hint search on the rule model: from every state along a shortest clear of every shipped stage
// the hint leads to a clear in as many moves as it says, and boards made unclearable are dead ends.
#include "puzzle/model/StageHint.h"
#include "core/Stage.h"
#include "puzzle/model/StageSolver.h"
#include "puzzle/model/StageChecker.h"
#include "stagemodel/StageGenerator.h"
#include "stagemodel/StageSet.h"
#include "support/StageSketch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <unordered_set>

namespace quorvale::stages {
namespace {

// Checks NextMove against three independent sources: the solver's shortest clears of the shipped
// stages, hand-drawn boards with a known dead end, and a depth-first search over randomly played
// generated boards. In each case a StageModel is built, Apply moves a State forward, and NextMove
// is asked again from the new state. A verdict is only asked for while play goes on, so the loops
// stop at a cleared or lost board. Counts at the end make sure the random part really met boards
// and dead ends.
constexpr int kHintStages = STAGE_COUNT;

StageModel ModelOf(const StageDataObject& data) {
    std::string error;
    auto model = StageModel::Build(data, error);
    EXPECT_TRUE(model) << error;
    return std::move(*model);
}

StageModel SketchModel(const std::vector<std::string>& rows) {
    std::string error;
    auto data = StageDataObject::Decode(test::SketchStage(rows), error);
    EXPECT_TRUE(data) << error;
    return ModelOf(*data);
}

// Follows hints from `state` to the end: each hint's count drops by one and the last move clears.
void ExpectHintsClear(const StageModel& model, State state, const std::string& where) {
    Hint hint = NextMove(model, state);
    ASSERT_EQ(hint.verdict, Verdict::Clearable) << where;
    // The first hint fixes how many rounds there are, so a hint that leads in circles fails
    // instead of looping. With a count of 3, the first two moves must leave the game in play and
    // the third must clear it.
    for (int left = hint.moves; left > 0; --left) {
        ASSERT_EQ(hint.moves, left) << where;
        const MoveOutcome out = model.Apply(state, hint.next);
        if (left == 1) {
            EXPECT_EQ(out.outcome, Outcome::Cleared) << where;
            // Leaving here keeps NextMove from being asked about a board that is already cleared.
            return;
        }
        ASSERT_EQ(out.outcome, Outcome::Playing) << where;
        state = out.next;
        hint = NextMove(model, state);
        ASSERT_EQ(hint.verdict, Verdict::Clearable) << where;
    }
}

TEST(StageHint, EveryPrefixOfEveryShippedSolutionIsClearableAndHintsFinishIt) {
    double slowest = 0.0;
    std::size_t most = 0;
    for (int n = 1; n <= kHintStages; ++n) {
        const LoadedStage loaded = ReadStageFile(StageFile(QUORVALE_STAGE_ASSETS, n));
        ASSERT_TRUE(loaded.data) << loaded.error;
        const StageModel model = ModelOf(*loaded.data);
        const SolveResult solved = Solve(model);
        ASSERT_TRUE(solved.solved) << "stage " << n;
        State state = model.Initial();
        const auto& moves = solved.shortest.moves;
        // k stops before the last move has been made, so each state searched still has at least
        // one move to go.
        for (std::size_t k = 0; k < moves.size(); ++k) {
            const auto start = std::chrono::steady_clock::now();
            const Hint hint = NextMove(model, state);
            slowest = std::max(slowest, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            most = std::max(most, hint.states);
            ASSERT_EQ(hint.verdict, Verdict::Clearable) << "stage " << n << " after " << k << " moves";
            // What remains of a shortest clear is itself shortest, so the count must match
            // exactly. In a five-move solution, the hint after two moves must say 3.
            EXPECT_EQ(hint.moves, static_cast<int>(moves.size() - k)) << "stage " << n << " after " << k << " moves";
            ExpectHintsClear(model, state, "stage " + std::to_string(n) + " after " + std::to_string(k) + " moves");
            // Play advances by the solver's move and not by the hint's, because two shortest
            // clears may part ways and the counts above belong to this one.
            state = model.Apply(state, moves[k]).next;
        }
    }
    // The time and state figures are printed for information; no limit is asserted on them.
    std::printf("slowest hint search %.2f ms, most states %zu\n", slowest * 1000.0, most);
}

struct DeadCase {
    const char* name;
    std::vector<std::string> rows;
    std::vector<Move> moves;
};

// The sketch turned about its diagonal: columns become rows, so a move right becomes a move down.
std::vector<std::string> Transposed(const std::vector<std::string>& rows) {
    // The result has one row for each column of the first row, so no row may be longer than that
    // one. The four rows of ten used below become ten rows of four.
    std::vector<std::string> out(rows.front().size(), std::string(rows.size(), ' '));
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c) out[c][r] = rows[r][c];
    return out;
}

// The piece starts at x 3 with the coin at x 1, so a slide left clears the board. A slide right
// ends at x 8 and the cells it left fall, which cuts off the coin, while the way down keeps the
// game in play. This must stand before kDeadCases, which copies it during initialisation.
const std::vector<std::string> kStrandedCoin{"##########", "#C.S.....#", "######...#", "##########"};

// Boards a move leaves unclearable while the piece can still move (not yet lost): the coin's way
// falls behind the piece.
const DeadCase kDeadCases[] = {
    {"sideways", kStrandedCoin, {Move::Right}},
    {"up and down", Transposed(kStrandedCoin), {Move::Down}},
};

TEST(StageHint, HandMadeDeadEnds) {
    for (const DeadCase& c : kDeadCases) {
        SCOPED_TRACE(c.name);
        const StageModel model = SketchModel(c.rows);
        EXPECT_EQ(NextMove(model, model.Initial()).verdict, Verdict::Clearable) << "clearable at the start";
        State state = model.Initial();
        for (Move m : c.moves) {
            const MoveOutcome out = model.Apply(state, m);
            // The board must still be in play; a move that lost outright would not test the
            // dead-end verdict.
            ASSERT_EQ(out.outcome, Outcome::Playing);
            state = out.next;
        }
        EXPECT_EQ(NextMove(model, state).verdict, Verdict::DeadEnd);
    }
}

TEST(StageHint, AStateLimitGivesNoVerdict) {
    const StageModel model = SketchModel(kDeadCases[0].rows);
    // The board can be cleared in one move, yet a search stopped at one state must answer Unknown
    // and must not claim a dead end.
    EXPECT_EQ(NextMove(model, model.Initial(), 1).verdict, Verdict::Unknown);
}

// On random play of generated boards the verdict agrees with a plain exhaustive search.
bool ClearableByDepthFirst(const StageModel& model, const State& state, std::unordered_set<State, StateHash>& seen) {
    // A state seen before needs no second search: had it led to a clear, the recursion would
    // already have returned true. This also ends cycles of moves that undo each other.
    if (!seen.insert(state).second) return false;
    for (Move m : ALL_MOVES) {
        const MoveOutcome out = model.Apply(state, m);
        if (out.outcome == Outcome::Cleared) return true;
        // Lost boards are not followed, nor are moves that change nothing.
        if (out.outcome == Outcome::Playing && out.next != state && ClearableByDepthFirst(model, out.next, seen))
            return true;
    }
    return false;
}

TEST(StageHint, RandomPlayAgreesWithExhaustiveSearch) {
    std::mt19937 random(5);
    int boards = 0, deadEnds = 0;
    for (std::uint32_t seed = 1; boards < 25 && seed < 300; ++seed) {
        GeneratorControls c;
        c.width = 6;
        c.height = 8;
        c.coins = 4;
        // Odd seeds ask for one rock and every third seed for two portals, so the boards mix both:
        // seed 3 has a rock and portals, seed 6 portals alone.
        c.rocks = static_cast<int>(seed % 2);
        c.portals = seed % 3 == 0 ? 2 : 0;
        c.candidates = 1;
        std::string error;
        const auto stage = Generate(seed, c, error);
        // Some seeds may give no stage, so the loop counts boards made, up to 25, and not seeds
        // tried.
        if (!stage) continue;
        ++boards;
        const StageModel model = ModelOf(stage->data);
        State state = model.Initial();
        for (int move = 0; move < 12; ++move) {
            // The mt19937 sequence for a given seed is set by the C++ standard, so the same moves
            // are drawn on every platform.
            const MoveOutcome out = model.Apply(state, ALL_MOVES[random() % 4]);
            if (out.outcome != Outcome::Playing) break;
            state = out.next;
            // The set has to start empty for each state. A state kept from an earlier search would
            // return false at once and look like a dead end.
            std::unordered_set<State, StateHash> seen;
            const bool clearable = ClearableByDepthFirst(model, state, seen);
            const Verdict verdict = NextMove(model, state).verdict;
            ASSERT_EQ(verdict, clearable ? Verdict::Clearable : Verdict::DeadEnd) << "seed " << seed << " move " << move;
            if (!clearable) ++deadEnds;
        }
    }
    // Without these two counts the test could pass after comparing little or nothing.
    EXPECT_GT(boards, 10);
    EXPECT_GT(deadEnds, 0) << "random play found no dead end to check";
}

}  // namespace
}  // namespace quorvale::stages
