#pragma once
// Breadth-first search over model states: the fewest moves that clear a stage and what the search
// learns on the way (how many shortest solutions there are, how easily play dead-ends, the fastest
// play within a little more than the fewest moves) and a difficulty score made of them.
#include "puzzle/model/StageModel.h"

#include <cstddef>
#include <vector>

namespace quorvale::stages {

struct SolveOptions {
    // Distinct shortest solutions are counted up to this number.
    long solutionCap = 1000;
    // The fastest play is looked for among clears of up to this many moves beyond the fewest.
    int extraDepth = 2;
    // The search gives up after holding this many states.
    std::size_t stateLimit = 3'000'000;
};

struct Solution {
    std::vector<Move> moves;
    double seconds = 0.0;
    Cell finalCell;
    int pushes = 0;
    int transfers = 0;
    // Pushes whose rock slid over a coin still on the board.
    int rocksOverCoins = 0;
};

struct SolveResult {
    bool solved = false;
    // The search stopped at the state limit; nothing below is complete.
    bool limitReached = false;
    // The fewest moves, and of the solutions with that many the fastest.
    int moves = 0;
    Solution shortest;
    // The fastest play among the solutions of up to moves + extraDepth moves.
    Solution fastest;
    // Distinct move sequences of the fewest moves that clear, at most solutionCap.
    long solutions = 0;
    bool solutionsCapped = false;
    // Of every sequence of effective moves (blocked and empty moves left out) followed from the start
    // until it is decided, has no effective move left, or reaches the fewest moves in length: the share
    // that ends lost, boxed without a way on, or with a rock that never stops.
    double deadEndShare = 0.0;
    std::size_t states = 0;
    // 0 to 10; see Difficulty().
    double difficulty = 0.0;
};

SolveResult Solve(const StageModel& model, const SolveOptions& options = {});

// The difficulty score of solver metrics, 0 (trivial) to 10: longer solutions, more ways to go
// wrong, fewer ways to go right and more positions to think through make a stage harder.
double Difficulty(int moves, double deadEndShare, long solutions, std::size_t states);

}  // namespace quorvale::stages
