#pragma once
// The game's random numbers: integers from a lower bound included to an upper bound excluded,
// floats with both ends included. One generator, seeded once (headless runs seed it fixed).
#include <cstdint>

namespace quorvale {

struct Random {
    static void Seed(std::uint64_t seed);
    static int Range(int minInclusive, int maxExclusive);
    static float Range(float minInclusive, float maxInclusive);
};

}  // namespace quorvale
