// The UI's costs: rasterising every SVG picture into the atlas at the window's pixel scale (paid on
// the first frame with widgets and on each change of scale), and the per-frame walk that finds the
// widgets among a board's worth of scene objects.
#include "platform/svg/SvgAtlas.h"
#include "platform/runtime/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/WidgetList.h"

#include <benchmark/benchmark.h>

#include <string>

namespace quorvale {
namespace {

void AtlasBuild(benchmark::State& state) {
    const float scale = static_cast<float>(state.range(0)) / 100.0f;
    std::string error;
    for (auto _ : state) {
        SvgAtlas atlas;
        if (!atlas.Build(std::string(QUORVALE_SOURCE_ASSETS) + "/ui", scale, error)) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(atlas.Pixels().data());
    }
    state.SetLabel("pixels per canvas unit " + std::to_string(scale));
}
// 0.45: the smallest window; 0.6: the default 450 x 800 window; 1: 750 x 1334; 2: a 4K screen.
BENCHMARK(AtlasBuild)->Arg(45)->Arg(60)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

void WidgetWalk(benchmark::State& state) {
    Engine engine;
    // A board's objects without widgets, and a panel's worth of buttons.
    for (int i = 0; i < 400; ++i) engine.CreateObject("Block");
    for (int i = 0; i < 30; ++i) engine.CreateObject("Button").AddComponent<Button>();
    WidgetList list;
    for (auto _ : state) {
        list.Collect(engine);
        benchmark::DoNotOptimize(list.buttons.data());
    }
}
BENCHMARK(WidgetWalk)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quorvale

BENCHMARK_MAIN();
