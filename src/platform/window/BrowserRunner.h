#pragma once
// The page's frame loop, for the browser build: the browser calls Frame once per animation frame
// (emscripten_set_main_loop), and each call polls the canvas's events, runs one engine frame on
// the real clock (clamped, as on the desktop) and shows it. When the board is at rest (FramePacer)
// a call runs no engine frame and draws nothing until the pacer's next frame is due or input, a
// resize or the engine wakes it, so a page left alone costs next to nothing.
#include "platform/window/FramePacer.h"
#include "platform/window/SdlInputBackend.h"

#include <chrono>
#include <functional>
#include <map>

union SDL_Event;

namespace quorvale {

class Engine;
class GlRenderer;
class Input;
class Window;

class BrowserRunner {
public:
    // Longest frame step the game is given, in seconds.
    static constexpr float kMaximumFrameStep = 0.25f;

    BrowserRunner(Engine& engine, Window& window, GlRenderer& renderer, Input& input);

    // Hands the loop to the browser; returns at once, the page goes on calling Frame.
    void Start();
    // One turn of the loop: events, then a frame when one is due.
    void Frame();
    // Runs after every input event that reached the game (the page starts its sound on the first).
    void OnInput(std::function<void()> action) { _onInput = std::move(action); }
    // A key of the page's own (F12: a screenshot), as on the desktop.
    void OnKey(KeyCode key, std::function<void()> action) { _keyActions[key] = std::move(action); }
    // Runs after every frame that was run.
    void AfterFrame(std::function<void()> action) { _afterFrame = std::move(action); }
    // Engine frames run so far, and frames shown.
    int Frames() const { return _frames; }
    int Presents() const { return _presents; }
    const SdlInputBackend& Devices() const { return _backend; }

private:
    using Clock = std::chrono::steady_clock;

    void Handle(const SDL_Event& event);
    void Dispatch(const InputEvent& event);
    void UpdateScreenSize();

    Engine& _engine;
    Window& _window;
    GlRenderer& _renderer;
    Input& _input;
    SdlInputBackend _backend;
    FramePacer _pacer;
    std::function<void()> _onInput;
    std::function<void()> _afterFrame;
    std::map<KeyCode, std::function<void()>> _keyActions;
    Clock::time_point _last;
    Clock::time_point _lastInput;
    // When the pacer wants the next frame; a frame before it runs only on input or a resize.
    Clock::time_point _due;
    bool _hold = false;
    bool _inputSeen = false;
    bool _resized = false;
    int _frames = 0;
    int _presents = 0;
};

}  // namespace quorvale
