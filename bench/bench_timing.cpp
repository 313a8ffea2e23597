// One scheduler frame with many live tweens: the cost the main loop pays each frame.
#include "platform/timing/TweenScheduler.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Times one scheduler update per iteration with 10,000 live tweens, first on floats and then on
// vectors with a bounce ease. Each benchmark starts its tweens before the timed loop, so only the
// updates count. The tweens write through pointers into a vector that the benchmark function owns.
constexpr float kFrame = 1.0f / 60.0f;
// Long enough that no tween ends while the benchmark runs.
constexpr float kDuration = 1.0e6f;

void BM_UpdateFloatTweens(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    std::vector<float> values(count, 0.0f);
    quorvale::TweenScheduler scheduler;
    for (std::size_t i = 0; i < count; ++i) {
        // The lambdas keep this raw pointer, so the vector must not be resized once the first
        // tween is started.
        float* value = &values[i];
        scheduler.TweenFloat(
            value, [value] { return *value; }, [value](float v) { *value = v; }, 100.0f, kDuration);
    }
    for (auto _ : state) {
        scheduler.Update(kFrame);
        benchmark::DoNotOptimize(values.data());
        // With the pointer passed above, this makes the compiler treat the tweened values as
        // observed, so the writes cannot be dropped.
        benchmark::ClobberMemory();
    }
    state.counters["tweens"] = static_cast<double>(scheduler.ActiveCount());
}
BENCHMARK(BM_UpdateFloatTweens)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_UpdateVec3Tweens(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    std::vector<glm::vec3> positions(count, glm::vec3{0.0f});
    quorvale::TweenScheduler scheduler;
    for (std::size_t i = 0; i < count; ++i) {
        glm::vec3* position = &positions[i];
        // The float benchmark sets no ease, so the two figures differ by curve as well as by value
        // type.
        scheduler
            .TweenVec3(
                position, [position] { return *position; },
                [position](const glm::vec3& p) { *position = p; }, glm::vec3{1.0f, 2.0f, 3.0f}, kDuration)
            .SetEase(quorvale::Ease::OutBounce);
    }
    for (auto _ : state) {
        scheduler.Update(kFrame);
        benchmark::DoNotOptimize(positions.data());
        benchmark::ClobberMemory();
    }
    state.counters["tweens"] = static_cast<double>(scheduler.ActiveCount());
}
BENCHMARK(BM_UpdateVec3Tweens)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
