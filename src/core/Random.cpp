/*
 * Draws integers and floats from one generator shared by the whole process. It is seeded from the
 * random device on first use, and Seed replaces that state, so a repeatable run must call Seed
 * before its first draw.
 */
#include "core/Random.h"

#include <random>

namespace quorvale {

namespace {
std::mt19937_64& Generator() {
    static std::mt19937_64 generator{std::random_device{}()};
    return generator;
}
}  // namespace

void Random::Seed(std::uint64_t seed) { Generator().seed(seed); }

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // The distribution includes both ends, hence the minus one: Range(0, 3) gives 0, 1 or 2.
    return std::uniform_int_distribution<int>(minInclusive, maxExclusive - 1)(Generator());
}

float Random::Range(float minInclusive, float maxInclusive) {
    if (maxInclusive <= minInclusive) return minInclusive;
    // Drawn over the closed interval: a uniform integer lattice that includes both ends.
    constexpr std::uint64_t kSteps = 1u << 24;
    const auto step = std::uniform_int_distribution<std::uint64_t>(0, kSteps)(Generator());
    // Step 0 gives the minimum and step 2^24 the maximum; for Range(2, 4), step 2^23 gives 3.
    return minInclusive + (maxInclusive - minInclusive) * static_cast<float>(step) / static_cast<float>(kSteps);
}

}  // namespace quorvale
