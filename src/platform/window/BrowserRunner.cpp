/*
 * Drives the engine from the browser's repeated calls to Frame. Window events change the screen
 * size or the active state; other events go to the backend, whose callback, Dispatch, queues them
 * for the game. Either path can set a flag, _inputSeen or _resized, that lets Frame run before
 * _due and makes it draw. Start comes first, because it sets the times Frame measures from.
 */
#include "platform/window/BrowserRunner.h"

#include "platform/gl/GlRenderer.h"
#include "platform/input/Input.h"
#include "platform/runtime/Engine.h"
#include "platform/window/Window.h"

#include <SDL.h>
#include <emscripten.h>

#include <algorithm>

namespace quorvale {

BrowserRunner::BrowserRunner(Engine& engine, Window& window, GlRenderer& renderer, Input& input)
    : _engine(engine), _window(window), _renderer(renderer), _input(input),
      _backend([this](const InputEvent& event) { Dispatch(event); }) {}

void BrowserRunner::Dispatch(const InputEvent& event) {
    _inputSeen = true;
    _input.Queue(event);
    if (_onInput) _onInput();
    if (event.kind != InputEvent::Kind::KeyDown) return;
    // An action registered empty is skipped, since an empty std::function must not be called.
    if (auto it = _keyActions.find(event.key); it != _keyActions.end() && it->second) it->second();
}

void BrowserRunner::UpdateScreenSize() {
    const glm::ivec2 size = _window.Size();
    _backend.SetWindowSize(size.x, size.y);
    _input.SetScreenSize(size.x, size.y);
}

void BrowserRunner::Handle(const SDL_Event& event) {
    if (event.type == SDL_WINDOWEVENT) {
        switch (event.window.event) {
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_RESIZED:
                UpdateScreenSize();
                _resized = true;
                return;
            case SDL_WINDOWEVENT_FOCUS_LOST:
            case SDL_WINDOWEVENT_HIDDEN:
            // The size is unchanged here; _resized is set so that a resting loop runs and draws a
            // frame at once.
            case SDL_WINDOWEVENT_MINIMIZED: _input.SetWindowActive(false); _resized = true; return;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_RESTORED: _input.SetWindowActive(true); _resized = true; return;
            default: return;
        }
    }
    _backend.Handle(event);
}

namespace {
// The loop keeps only this raw pointer, so the runner must outlive it.
void RunFrame(void* runner) { static_cast<BrowserRunner*>(runner)->Frame(); }
}  // namespace

void BrowserRunner::Start() {
    UpdateScreenSize();
    _last = _lastInput = _due = Clock::now();
    // The browser's animation frames pace the loop (0: as often as it paints); no endless loop
    // is simulated, so the caller returns to the browser.
    emscripten_set_main_loop_arg(RunFrame, this, 0, 0);
}

void BrowserRunner::Frame() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) Handle(event);
    const auto now = Clock::now();
    if (_inputSeen) _lastInput = now;
    // At rest nothing runs until the pacer's time comes, unless something came in.
    if (!_inputSeen && !_resized && now < _due) return;
    const int rate = _engine.TargetFrameRate() > 0 ? _engine.TargetFrameRate() : 60;
    // _last moves only when a frame runs, so the step spans skipped calls up to the cap: after 3 s
    // at rest the game advances 0.25 s. The first frame has no predecessor and takes one period,
    // 1/60 s at rate 60.
    const float step = _frames == 0 ? 1.0f / static_cast<float>(rate)
                                    : std::min(std::chrono::duration<float>(now - _last).count(), kMaximumFrameStep);
    _last = now;
    const double sinceInput = std::chrono::duration<double>(now - _lastInput).count();
    // Read before the flags are cleared below. A held frame still advances the engine but is not
    // presented.
    const bool held = _hold && !_inputSeen && !_resized && !_renderer.WantsFrame();
    _inputSeen = false;
    _resized = false;
    _engine.SetDecorationsResting(_pacer.DecorationsRest(sinceInput));
    _renderer.SetHolding(held);
    _engine.Frame(std::clamp(step, 0.0f, kMaximumFrameStep));
    _renderer.SetHolding(false);
    ++_frames;
    if (!held) {
        _renderer.Present();
        _window.Swap();
        ++_presents;
    }
    if (_afterFrame) _afterFrame();
    // With an idle plan and a wait of 2.0, calls return early for two seconds unless a flag is
    // set.
    const FramePacer::Plan plan = _pacer.Next(sinceInput, _engine.SecondsUntilDue(), FramePacer::kNever, rate);
    _hold = plan.hold;
    // Frames at the target rate come with every animation frame; a longer wait is slept through.
    _due = plan.idle ? Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(plan.wait))
                     : Clock::time_point{};
}

}  // namespace quorvale
