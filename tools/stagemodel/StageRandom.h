#pragma once
// Seeded random numbers that come out the same with every standard library: the engine is
// std::mt19937 (fully specified), the distributions are our own.
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

namespace quorvale::stages {

class StageRandom {
public:
    explicit StageRandom(std::uint32_t seed) : _engine(seed) {}

    // An integer from low (included) to high (excluded); low when the range is empty.
    int Range(int low, int high);
    // A number from 0 (included) to 1 (excluded).
    double Unit();
    bool Chance(double p) { return Unit() < p; }
    // An index picked with the given non-negative weights; -1 when they sum to nothing.
    int Pick(const std::vector<double>& weights);

    template <class T>
    void Shuffle(std::vector<T>& items) {
        for (int i = static_cast<int>(items.size()) - 1; i > 0; --i) {
            std::swap(items[static_cast<std::size_t>(i)], items[static_cast<std::size_t>(Range(0, i + 1))]);
        }
    }

private:
    std::mt19937 _engine;
};

}  // namespace quorvale::stages
