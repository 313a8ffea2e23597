/*
 * Loads the game scene behind the panel and holds the switch until two conditions meet: the load's
 * progress and the `_finish` flag set by a timer. Start launches the routine and the timer side by
 * side, and Load checks both once a frame.
 */
#include "screens/LoadingController.h"

#include "platform/render/Label.h"
#include "platform/runtime/Engine.h"
#include "platform/ui/ProgressBar.h"
#include "screens/SceneNames.h"
#include "services/AdsController.h"

#include <fmt/format.h>

namespace quorvale {

std::string LoadingController::PercentText(float progress) {
    return fmt::format("{:.7g}%", progress * 100.0f);
}

void LoadingController::Start() {
    if (AdsController* ads = AdsController::Instance()) ads->ShowRectangle(true);
    StartRoutine(Load());
    Sequence wait;
    wait.AppendInterval(MINIMUM_TIME).AppendCallback([this] { _finish = true; });
    Engine::Current()->Tweens().StartSequence(std::move(wait), this);
}

void LoadingController::OnDisable() {
    if (AdsController* ads = AdsController::Instance()) ads->ShowRectangle(false);
}

void LoadingController::OnDestroy() {
    if (AdsController* ads = AdsController::Instance()) ads->ShowRectangle(false);
    // The timer's callback writes to this object, so it must not outlive it.
    if (Engine* engine = Engine::Current()) engine->Tweens().Kill(this);
}

Routine LoadingController::Load() {
    auto load = Engine::Current()->LoadSceneAsync(SceneNames::Game);
    if (!load) co_return;
    // Set before the first wait, or the new scene could take over before the minimum time is up.
    load->allowSceneActivation = false;
    while (true) {
        if (load->isDone) co_return;
        if (LoadingBar) LoadingBar->value = load->progress;
        if (LoadingLabel) LoadingLabel->text = PercentText(load->progress);
        if (load->progress >= READY_PROGRESS && _finish) {
            if (AdsController* ads = AdsController::Instance()) ads->ShowRectangle(false);
            load->allowSceneActivation = true;
        }
        co_await NextFrame();
    }
}

}  // namespace quorvale
