#pragma once
// The editor's live proof of a stage: the checker's first fault, or a breadth-first search for the
// fewest moves that clear it, with that clear and its play time. The search runs on a thread of its
// own; a newer request cancels the one before, which is dropped, never waited for.
#include "puzzle/StageDataObject.h"
#include "puzzle/model/StageModel.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace quorvale {

struct StageProofResult {
    enum class Kind {
        Refused,    // the checker (or the rule model) refuses the board; `fault` says why
        Clearable,  // `clear` is a shortest clear
        NoClear,    // no sequence of moves clears it
        GaveUp,     // the search reached its state limit
        Cancelled,  // a newer request took its place
    };
    Kind kind = Kind::Cancelled;
    std::string fault;
    std::vector<stages::Move> clear;
    // Play time of that clear, in seconds.
    double seconds = 0.0;
    std::size_t states = 0;
};

// Positions the editor's proof may hold before it gives up.
inline constexpr std::size_t EDITOR_PROOF_STATE_LIMIT = 1'000'000;

// The proof of one stage, on the calling thread. Once `cancel` is set it stops within a few hundred
// positions and answers Cancelled.
StageProofResult ProveStage(const StageDataObject& stage, std::size_t stateLimit = EDITOR_PROOF_STATE_LIMIT,
                            const std::atomic<bool>* cancel = nullptr);

// The proof in the player's words, one or two lines: the verdict, then the star limits and the clear's time.
std::string ProofText(const StageProofResult& result);

class StageProofRunner {
public:
    explicit StageProofRunner(std::size_t stateLimit = EDITOR_PROOF_STATE_LIMIT) : _stateLimit(stateLimit) {}
    ~StageProofRunner();
    StageProofRunner(const StageProofRunner&) = delete;
    StageProofRunner& operator=(const StageProofRunner&) = delete;

    // Starts proving the stage; a proof still running is cancelled and left to end on its own.
    void Request(const StageDataObject& stage);
    // The latest request's answer once it is in (the same answer until the next request).
    std::optional<StageProofResult> Latest();
    bool Searching();
    // Proofs cancelled but not yet ended (for tests).
    std::size_t Retired();

private:
    struct Job {
        std::atomic<bool> cancel{false};
        std::atomic<bool> done{false};
        std::mutex mutex;
        std::optional<StageProofResult> result;
        std::thread thread;
    };
    // Joins the retired jobs that have ended.
    void Reap();

    std::size_t _stateLimit;
    std::unique_ptr<Job> _current;
    std::vector<std::unique_ptr<Job>> _retired;
};

}  // namespace quorvale
