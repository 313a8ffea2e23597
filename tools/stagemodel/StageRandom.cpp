/*
 * Draws whole numbers, fractions and weighted picks from one engine that each call moves on, so
 * the order of calls decides all later results.
 */
#include "stagemodel/StageRandom.h"

namespace quorvale::stages {

int StageRandom::Range(int low, int high) {
    if (high <= low) return low;
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(high) - low);
    // Rejection keeps every value equally likely: draws past the last whole multiple of span are redrawn.
    const std::uint64_t limit = (std::uint64_t{1} << 32) / span * span;
    std::uint64_t r = 0;
    // With a span of 10 the limit is 4294967290, so the six top draws, 4294967290 to 4294967295,
    // are thrown back.
    do {
        r = static_cast<std::uint64_t>(_engine());
    } while (r >= limit);
    return static_cast<int>(static_cast<std::int64_t>(low) + static_cast<std::int64_t>(r % span));
}

double StageRandom::Unit() { return static_cast<double>(_engine()) / 4294967296.0; }

int StageRandom::Pick(const std::vector<double>& weights) {
    double total = 0.0;
    for (double w : weights) total += w > 0.0 ? w : 0.0;
    if (total <= 0.0) return -1;
    double at = Unit() * total;
    int last = -1;
    for (std::size_t i = 0; i < weights.size(); ++i) {
        if (weights[i] <= 0.0) continue;
        last = static_cast<int>(i);
        if (at < weights[i]) return last;
        at -= weights[i];
    }
    // Reached only when rounding leaves at no smaller than the last positive weight; that index is
    // the answer then.
    return last;
}

}  // namespace quorvale::stages
