#pragma once
// The next move of a shortest clear from any state of a stage, or word that none is left: what
// the hint and the dead-end warning of play ask for.
#include "puzzle/model/StageModel.h"

#include <atomic>
#include <cstddef>

namespace quorvale::stages {

enum class Verdict : std::uint8_t {
    // A clear is reachable; `next` begins a shortest one.
    Clearable,
    // No sequence of moves clears the stage from here.
    DeadEnd,
    // The search gave up at its state limit.
    Unknown,
};

struct Hint {
    Verdict verdict = Verdict::Unknown;
    Move next = Move::Right;
    // Moves of the shortest clear, the next one included.
    int moves = 0;
    std::size_t states = 0;
};

// Breadth-first from `state` (a state still in play): moves that are blocked or change nothing are
// not moves, and a state that is lost or holds the piece for good leads nowhere. Once `cancel` is
// set the search stops within a few hundred positions and answers Unknown.
Hint NextMove(const StageModel& model, const State& state, std::size_t stateLimit = 2'000'000,
              const std::atomic<bool>* cancel = nullptr);

}  // namespace quorvale::stages
