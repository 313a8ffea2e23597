// The stage selection's frame cost in the real game scene, headless (logic only: input routing over
// the grid's widgets, the page tweens, the behaviours): a frame while a page slides against a
// frame of the idle grid beside it; a frame while the panel strip slides; and the frame in which
// the loading panel builds the next game scene in the background.
#include "app/lib/GameDriver.h"
#include "platform/assets/AssetLoader.h"
#include "platform/log/Log.h"
#include "platform/prefs/MemoryPreferenceStore.h"
#include "progress/UserData.h"
#include "screens/LevelController.h"
#include "screens/UiController.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace quorvale {
namespace {

// The game scene on its title with the stage grid slid onto the screen.
struct GridOnScreen {
    GridOnScreen() {
        Log::SetQuiet(true);
        AssetLoader::SetRoot(QUORVALE_SOURCE_ASSETS);
        UserData::SetStore(std::make_shared<MemoryPreferenceStore>());
        UserData::ShowTitle = true;
        driver.Load("Game");
        UiController::Instance()->ShowLevelUI();
        driver.RunSeconds(0.5f);
    }
    ~GridOnScreen() { UserData::SetStore(nullptr); }
    GameDriver driver;
};

// Arg 1: the pages slide all the time (a new move as soon as one ends); arg 0: the grid stands still.
void StageGridFrame(benchmark::State& state) {
    GridOnScreen scene;
    LevelController& levels = *LevelController::Instance();
    const bool sliding = state.range(0) == 1;
    int slides = 0;
    for (auto _ : state) {
        if (sliding && !levels.IsMoving()) {
            // Back and forth between pages 1 and 2.
            if (levels.Page() == 1)
                levels.MoveRight();
            else
                levels.MoveLeft();
            ++slides;
        }
        scene.driver.Step();
    }
    state.SetLabel(sliding ? "page sliding, " + std::to_string(slides) + " slides" : "grid idle");
}
BENCHMARK(StageGridFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The panel strip (title, settings, stage selection) sliding 750 units back and forth between the
// title and the stage selection, a new slide as soon as one ends.
void PanelStripFrame(benchmark::State& state) {
    GridOnScreen scene;
    UiController& ui = *UiController::Instance();
    const float slideFrames = UiController::MOVE_TIME * 60.0f;
    int frame = 0;
    bool onGrid = true;
    for (auto _ : state) {
        if (frame++ % static_cast<int>(slideFrames + 1.0f) == 0) {
            if (onGrid)
                ui.ShowTitleUI();
            else
                ui.ShowLevelUI();
            onGrid = !onGrid;
        }
        scene.driver.Step();
    }
    state.SetLabel("strip sliding");
}
BENCHMARK(PanelStripFrame)->Unit(benchmark::kMicrosecond);

// The frame in which a chosen stage's game scene is built, held back from activation.
void LoadingBuildFrame(benchmark::State& state) {
    GridOnScreen scene;
    for (auto _ : state) {
        state.PauseTiming();
        auto load = scene.driver.GetEngine().LoadSceneAsync("Game");
        load->allowSceneActivation = false;
        state.ResumeTiming();
        scene.driver.Step();
        benchmark::DoNotOptimize(load->progress);
    }
}
BENCHMARK(LoadingBuildFrame)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorvale

BENCHMARK_MAIN();
