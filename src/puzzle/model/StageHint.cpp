/*
 * Searches breadth-first for a shortest clear from the given state, using the model's Apply to
 * make successors. One growing vector serves as both queue and node store, while a hash set keeps
 * out states already reached. The search ends at the first clearing move, at cancellation, at the
 * state limit, or when the vector runs out.
 */
#include "puzzle/model/StageHint.h"

#include <unordered_set>
#include <vector>

namespace quorvale::stages {

Hint NextMove(const StageModel& model, const State& state, std::size_t stateLimit, const std::atomic<bool>* cancel) {
    // Each node keeps the first move of the path that reached it and its depth; the first move is
    // all a hint needs, so no path is traced back.
    struct Node {
        State state;
        Move first;
        int depth;
    };
    Hint hint;
    std::vector<Node> nodes;
    std::unordered_set<State, StateHash> seen;
    nodes.push_back({state, Move::Right, 0});
    seen.insert(state);
    for (std::size_t n = 0; n < nodes.size(); ++n) {
        if (cancel && n % 256 == 0 && cancel->load(std::memory_order_relaxed)) {
            hint.verdict = Verdict::Unknown;
            hint.states = nodes.size();
            return hint;
        }
        // Copied, since push_back below may reallocate the vector and leave a reference dangling.
        const Node node = nodes[n];
        for (Move move : ALL_MOVES) {
            const MoveOutcome out = model.Apply(node.state, move);
            if (out.result == MoveResult::None || out.result == MoveResult::Blocked) continue;
            const Move first = node.depth == 0 ? move : node.first;
            // Nodes are expanded in order of depth, so the first clear met is a shortest one: from
            // a node at depth 2 it takes 3 moves.
            if (out.outcome == Outcome::Cleared) {
                hint.verdict = Verdict::Clearable;
                hint.next = first;
                hint.moves = node.depth + 1;
                hint.states = nodes.size();
                return hint;
            }
            if (out.outcome != Outcome::Playing) continue;
            if (!seen.insert(out.next).second) continue;
            if (nodes.size() >= stateLimit) {
                hint.verdict = Verdict::Unknown;
                hint.states = nodes.size();
                return hint;
            }
            nodes.push_back({out.next, first, node.depth + 1});
        }
    }
    hint.verdict = Verdict::DeadEnd;
    hint.states = nodes.size();
    return hint;
}

}  // namespace quorvale::stages
