/*
 * Decides whether a stage can be cleared and words the answer for the player. ProveStage takes the
 * stage through the checker, then the rule model, then a search over positions that ends at a
 * clear, at the limit, on a cancel or when nothing is left to try. StageProofRunner gives each
 * request a job with its own thread, flags and result; a newer request moves the job from _current
 * to _retired, and it is freed only after its thread is joined. The runner's own members have no
 * lock, so its methods belong on one thread.
 */
#include "puzzle/StageProof.h"

#include "platform/i18n/Translation.h"
#include "puzzle/Constants.h"
#include "puzzle/FaultText.h"
#include "puzzle/model/StageChecker.h"

#include <fmt/format.h>

#include <unordered_map>

namespace quorvale {

StageProofResult ProveStage(const StageDataObject& stage, std::size_t stateLimit, const std::atomic<bool>* cancel) {
    StageProofResult out;
    constexpr std::string_view kName = "stage";
    const std::vector<std::string> faults = stages::CheckStage(stage, kName);
    if (!faults.empty()) {
        out.kind = StageProofResult::Kind::Refused;
        // Without the file name the checker puts first.
        out.fault = faults.front();
        // The prefix is the name plus a colon and a space: for "stage" that is 5 + 2 = 7
        // characters to erase.
        if (out.fault.rfind(std::string(kName) + ": ", 0) == 0) out.fault.erase(0, kName.size() + 2);
        return out;
    }
    std::string error;
    const auto model = stages::StageModel::Build(stage, error);
    if (!model) {
        out.kind = StageProofResult::Kind::Refused;
        out.fault = error;
        return out;
    }
    // The loop below judges only what moves lead to, so a stage decided before the first move is
    // answered here; if already cleared, it keeps an empty clear and 0 seconds.
    if (model->InitialOutcome() != stages::Outcome::Playing) {
        out.kind = model->InitialOutcome() == stages::Outcome::Cleared ? StageProofResult::Kind::Clearable
                                                                        : StageProofResult::Kind::NoClear;
        return out;
    }
    // Breadth first, each state with the one it came from and the move, so the first clear found is a
    // shortest one and can be walked back.
    struct Visit {
        stages::State state;
        // An index into visits, not a pointer, because the vector moves its elements as it grows.
        // Index 0 is the start, whose parent and move are never used.
        std::size_t parent;
        stages::Move move;
        double seconds;
    };
    std::vector<Visit> visits{{model->Initial(), 0, stages::Move::Right, 0.0}};
    std::unordered_map<stages::State, std::size_t, stages::StateHash> seen{{model->Initial(), 0}};
    for (std::size_t head = 0; head < visits.size(); ++head) {
        // Looks at the flag on heads 0, 256, 512 and so on, to keep the atomic read out of most
        // rounds. Relaxed order is enough, as no other data is handed over with the flag.
        if (cancel && (head & 255) == 0 && cancel->load(std::memory_order_relaxed)) {
            out.kind = StageProofResult::Kind::Cancelled;
            out.states = visits.size();
            return out;
        }
        for (stages::Move move : stages::ALL_MOVES) {
            const stages::MoveOutcome step = model->Apply(visits[head].state, move);
            if (step.result == MoveResult::None || step.result == MoveResult::Blocked ||
                step.result == MoveResult::Ignored)
                continue;
            if (step.outcome == stages::Outcome::Lost || step.outcome == stages::Outcome::Hung) continue;
            if (step.outcome == stages::Outcome::Cleared) {
                out.kind = StageProofResult::Kind::Clearable;
                out.seconds = step.seconds;
                out.clear.push_back(move);
                // Walks back to the start, putting each move in front. If head is 7, its parent 2
                // and that one's parent 0, the clear is the move of 2, the move of 7, then the
                // clearing move.
                for (std::size_t at = head; at != 0; at = visits[at].parent) {
                    out.clear.insert(out.clear.begin(), visits[at].move);
                    out.seconds += visits[at].seconds;
                }
                out.states = visits.size();
                return out;
            }
            // Marked when queued, not when expanded, so a position enters visits once, by the
            // first and therefore shortest way to it.
            if (!seen.emplace(step.next, visits.size()).second) continue;
            visits.push_back({step.next, head, move, step.seconds});
            // The start counts too: with a limit of 3, the second new position ends the search.
            if (visits.size() >= stateLimit) {
                out.kind = StageProofResult::Kind::GaveUp;
                out.states = visits.size();
                return out;
            }
        }
    }
    // The queue ran dry below the limit, so each position reachable without losing or hanging was
    // tried.
    out.kind = StageProofResult::Kind::NoClear;
    out.states = visits.size();
    return out;
}

std::string ProofText(const StageProofResult& result) {
    switch (result.kind) {
        case StageProofResult::Kind::Refused:
            // The translated pattern is known only at run time, so fmt cannot check it while
            // compiling; a translation must keep placeholders that match the arguments.
            return fmt::format(fmt::runtime(Tr("Not playable yet: {}.")), TranslateFault(result.fault));
        case StageProofResult::Kind::NoClear: return Tr("Playable, but no clear exists.");
        case StageProofResult::Kind::GaveUp:
            return fmt::format(fmt::runtime(TrN("Gave up after {} position: too large to prove here.",
                                                "Gave up after {} positions: too large to prove here.", result.states)),
                               result.states);
        case StageProofResult::Kind::Cancelled: return Tr("Searching\u2026");
        case StageProofResult::Kind::Clearable: break;
    }
    const std::size_t moves = result.clear.size();
    // The seconds keep the game's one number format in every language.
    return fmt::format(fmt::runtime(TrN("Clearable in {} move ({} s at best).", "Clearable in {} moves ({} s at best).",
                                        moves)),
                       moves, fmt::format("{:.1f}", result.seconds)) +
           "\n" +
           fmt::format(fmt::runtime(Tr("Stars: \u2605\u2605\u2605 within {} s, \u2605\u2605 within {} s, \u2605 for any clear.")),
                       Constants::STAR_3_THRESHOLD, Constants::STAR_2_THRESHOLD);
}

StageProofRunner::~StageProofRunner() {
    if (_current) _retired.push_back(std::move(_current));
    // Cancel all jobs before joining the first, so they wind down side by side rather than one
    // after another.
    for (auto& job : _retired) job->cancel = true;
    for (auto& job : _retired)
        if (job->thread.joinable()) job->thread.join();
}

void StageProofRunner::Request(const StageDataObject& stage) {
    Reap();
    if (_current) {
        _current->cancel = true;
        _retired.push_back(std::move(_current));
    }
    _current = std::make_unique<Job>();
    Job* job = _current.get();
    // The thread works on its own copies of the stage and the limit, and on a raw Job pointer that
    // stays valid because the job is not freed before the join.
    job->thread = std::thread([job, stage, limit = _stateLimit] {
        StageProofResult result = ProveStage(stage, limit, &job->cancel);
        {
            const std::lock_guard lock(job->mutex);
            job->result = std::move(result);
        }
        // Set last: whoever sees done finds the result stored, and a join after it hardly waits.
        job->done = true;
    });
}

std::optional<StageProofResult> StageProofRunner::Latest() {
    Reap();
    if (!_current || !_current->done) return std::nullopt;
    const std::lock_guard lock(_current->mutex);
    return _current->result;
}

bool StageProofRunner::Searching() { return _current && !_current->done; }

std::size_t StageProofRunner::Retired() {
    Reap();
    return _retired.size();
}

void StageProofRunner::Reap() {
    for (auto it = _retired.begin(); it != _retired.end();) {
        if ((*it)->done) {
            (*it)->thread.join();
            it = _retired.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace quorvale
