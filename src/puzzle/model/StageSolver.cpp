/*
 * Searches a stage's moves layer by layer, where layer d holds the states still in play after d
 * moves. Solve expands each layer into the next through StageModel::Apply, adding up path counts
 * and keeping the quickest parent of each state. After the first clear it goes on for a few layers
 * in case a longer clear is faster. Rebuild then follows the parent indices back through the kept
 * layers and replays the moves with Play, and Difficulty turns the totals into a score.
 */
#include "puzzle/model/StageSolver.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <unordered_set>

namespace quorvale::stages {

namespace {

// One state at one depth: how many move sequences reach it there, the least play time among them
// and the move that gave that least time (its parent in the previous layer).
struct Node {
    State state;
    double count = 0.0;
    double seconds = 0.0;
    int parent = -1;
    Move move = Move::Right;
};

// The best clearing move so far. A cleared state gets no Node, so the last move is kept here, with
// parent an index into layer depth - 1. The infinite time lets the first clear win.
struct Clear {
    int depth = -1;
    int parent = -1;
    Move move = Move::Right;
    double seconds = std::numeric_limits<double>::infinity();
};

// Needs a depth of at least 1, as back() is undefined on an empty list. For depth 3, moves[2] is
// the clearing move and layers 2 and 1 give moves[1] and moves[0]; the root has no move to read.
Solution Rebuild(const StageModel& model, const std::vector<std::vector<Node>>& layers, const Clear& clear) {
    Solution s;
    s.moves.resize(static_cast<std::size_t>(clear.depth));
    s.moves.back() = clear.move;
    int n = clear.parent;
    for (int d = clear.depth - 1; d > 0; --d) {
        const Node& node = layers[static_cast<std::size_t>(d)][static_cast<std::size_t>(n)];
        s.moves[static_cast<std::size_t>(d - 1)] = node.move;
        n = node.parent;
    }
    const PlayResult play = Play(model, s.moves);
    s.seconds = play.seconds;
    s.finalCell = play.finalCell;
    for (const MoveOutcome& o : play.steps) {
        s.pushes += o.rockDistance > 0 ? 1 : 0;
        s.transfers += o.transferred ? 1 : 0;
        s.rocksOverCoins += o.rockOverCoin ? 1 : 0;
    }
    return s;
}

}  // namespace

double Difficulty(int moves, double deadEndShare, long solutions, std::size_t states) {
    const double length = std::min(moves, 15) / 15.0;
    const double ways = 1.0 - std::min(std::log10(static_cast<double>(std::max(solutions, 1L))), 3.0) / 3.0;
    const double breadth = std::min(std::log10(static_cast<double>(std::max<std::size_t>(states, 1))) / 4.0, 1.0);
    // 15 moves, a share of 0.5, 10 solutions and 1000 states give 0.4 + 0.15 + 0.1 + 0.1125, so
    // 7.625, rounded to 7.6.
    const double score = 10.0 * (0.4 * length + 0.3 * deadEndShare + 0.15 * ways + 0.15 * breadth);
    return std::round(score * 10.0) / 10.0;
}

SolveResult Solve(const StageModel& model, const SolveOptions& options) {
    SolveResult r;
    if (model.InitialOutcome() == Outcome::Cleared) {
        r.solved = true;
        r.solutions = 1;
        r.difficulty = Difficulty(0, 0.0, 1, 1);
        return r;
    }
    std::vector<std::vector<Node>> layers;
    layers.push_back({Node{model.Initial(), 1.0, 0.0, -1, Move::Right}});
    // Tells only whether the search still finds new states. A state met again at another depth is
    // expanded again, since the sequences through it count too.
    std::unordered_set<State, StateHash> seen{model.Initial()};
    // Sequence endings by their length: cleared, lost or hung, and stuck (no effective move left).
    std::vector<double> cleared(1, 0.0), dead(1, 0.0), stuck;
    Clear shortest, fastest;
    int fewest = -1;
    std::size_t held = 1;
    double openAtFewest = 0.0;

    for (int d = 0;; ++d) {
        // With fewest 5 and extraDepth 2 the last layer expanded is 6, whose clears have 7 moves.
        // Layer fewest may not be skipped, because openAtFewest is measured there.
        if (fewest >= 0 && d >= std::max(fewest + options.extraDepth, fewest + 1)) break;
        const std::vector<Node>& layer = layers[static_cast<std::size_t>(d)];
        if (layer.empty()) break;
        std::vector<Node> next;
        std::unordered_map<State, int, StateHash> index;
        bool anyNew = false;
        cleared.push_back(0.0);
        dead.push_back(0.0);
        stuck.push_back(0.0);
        double open = 0.0;
        for (std::size_t n = 0; n < layer.size(); ++n) {
            const Node& node = layer[n];
            int effective = 0;
            for (Move m : ALL_MOVES) {
                const MoveOutcome o = model.Apply(node.state, m);
                if (o.result == MoveResult::None || o.result == MoveResult::Blocked) continue;
                if (o.outcome == Outcome::Playing && o.next == node.state) continue;
                ++effective;
                const double t = node.seconds + o.seconds;
                if (o.outcome == Outcome::Cleared) {
                    cleared.back() += node.count;
                    const Clear c{d + 1, static_cast<int>(n), m, t};
                    if (t < fastest.seconds) fastest = c;
                    if ((fewest < 0 || d + 1 == fewest) && t < shortest.seconds) shortest = c;
                    continue;
                }
                if (o.outcome != Outcome::Playing) {
                    dead.back() += node.count;
                    continue;
                }
                // Apply sees only the state and the move, so paths that meet here share one
                // future: their counts add up and the quicker one becomes the parent.
                const auto [it, inserted] = index.try_emplace(o.next, static_cast<int>(next.size()));
                if (inserted) {
                    next.push_back(Node{o.next, node.count, t, static_cast<int>(n), m});
                    if (seen.insert(o.next).second) anyNew = true;
                } else {
                    Node& existing = next[static_cast<std::size_t>(it->second)];
                    existing.count += node.count;
                    if (t < existing.seconds) {
                        existing.seconds = t;
                        existing.parent = static_cast<int>(n);
                        existing.move = m;
                    }
                }
            }
            if (effective == 0) {
                stuck.back() += node.count;
            } else {
                open += node.count;
            }
        }
        if (d == fewest) openAtFewest = open;
        // Set after the whole layer, so clears of equal length all compete for shortest.
        if (fewest < 0 && cleared.back() > 0.0) fewest = d + 1;
        held += next.size();
        // held counts a state once for each depth it appears at. Giving up leaves solved false
        // even if a clear was already found.
        if (held > options.stateLimit) {
            r.limitReached = true;
            r.states = held;
            return r;
        }
        // Every state the next layer holds was met before: nothing new can be reached.
        if (fewest < 0 && !anyNew) break;
        layers.push_back(std::move(next));
    }
    r.states = held;
    if (fewest < 0) return r;

    r.solved = true;
    r.moves = fewest;
    r.shortest = Rebuild(model, layers, shortest);
    r.fastest = Rebuild(model, layers, fastest);
    const double count = cleared[static_cast<std::size_t>(fewest)];
    // Compared as doubles before the cast, because converting a double too large for long is
    // undefined.
    r.solutionsCapped = count > static_cast<double>(options.solutionCap);
    r.solutions = r.solutionsCapped ? options.solutionCap : static_cast<long>(count);
    double ends = 0.0, deadEnds = 0.0;
    for (int k = 0; k <= fewest; ++k) {
        const auto i = static_cast<std::size_t>(k);
        // stuck has no entry for fewest when that layer was empty and so never expanded.
        deadEnds += dead[i] + (i < stuck.size() ? stuck[i] : 0.0);
        ends += cleared[i];
    }
    ends += deadEnds + openAtFewest;
    r.deadEndShare = ends > 0.0 ? deadEnds / ends : 0.0;
    r.difficulty = Difficulty(r.moves, r.deadEndShare, r.solutions, r.states);
    return r;
}

}  // namespace quorvale::stages
