#pragma once
// The window's frame loop: poll the window's events, run one engine frame on the real clock
// (clamped, so a stall does not leap the game ahead), show the frame and swap, paced at the
// engine's target frame rate by vsync or, without it, by sleeping. It can play an InputScript,
// stops when the window closes, and measures the first presented frame and each frame's CPU time.
#include "platform/window/InputScript.h"
#include "platform/window/SdlInputBackend.h"

#include <atomic>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace quorvale {

class Engine;
class GlRenderer;
class Input;
class Window;

class DesktopRunner {
public:
    // Longest frame step the game is given, in seconds.
    static constexpr float kMaximumFrameStep = 0.25f;

    DesktopRunner(Engine& engine, Window& window, GlRenderer& renderer, Input& input);

    void SetScript(InputScript script) { _script = std::move(script); }
    // Stops after this many frames.
    void SetFrameLimit(int frames) { _frameLimit = frames; }
    // Runs `action` after the key reached the game's input, whether pressed or scripted.
    // F11 toggles fullscreen unless replaced here.
    void OnKey(KeyCode key, std::function<void()> action) { _keyActions[key] = std::move(action); }
    // Offers every event, pressed or scripted, to `filter` before the game's input; an event it
    // returns true for is kept from the game (a modal dialog's clicks and keys). Key actions still run.
    void SetInputFilter(std::function<bool(const InputEvent&)> filter) { _inputFilter = std::move(filter); }
    // Ends the run once the current frame is shown; callable from inside a frame.
    void RequestStop() { _quit = true; }

    // Runs until the window closes, the script quits, the frame limit is met or stop is set.
    // Returns the exit status.
    int Run(const std::atomic<bool>& stop);

    // Seconds from process start to the first frame shown, once there was one.
    std::optional<double> FirstFrameSeconds() const { return _firstFrame; }
    // CPU time of the main thread in each engine frame (update and draw submission), in ms.
    const std::vector<float>& FrameMilliseconds() const { return _frameMilliseconds; }

private:
    void PollEvents();
    void Dispatch(const InputEvent& event);
    void PlayScript(double seconds);
    void StartSwipe(const ScriptEvent& event);
    // Sends a scripted click or hover through SDL as the window's own mouse events.
    void SendPointer(const ScriptEvent& event);
    void SaveScreenshot(const std::filesystem::path& file);
    void UpdateScreenSize();
    void LogSummary() const;

    Engine& _engine;
    Window& _window;
    GlRenderer& _renderer;
    Input& _input;
    SdlInputBackend _backend;
    std::optional<InputScript> _script;
    std::map<KeyCode, std::function<void()>> _keyActions;
    std::function<bool(const InputEvent&)> _inputFilter;
    // Events that belong to the next frame (the second half of a scripted swipe).
    std::vector<InputEvent> _nextFrame;
    // Window events to send at the next scripted step (a click's release).
    std::vector<SDL_Event> _nextWindowEvents;
    std::vector<std::filesystem::path> _screenshots;
    std::optional<int> _frameLimit;
    bool _quit = false;
    std::optional<double> _firstFrame;
    std::vector<float> _frameMilliseconds;
};

}  // namespace quorvale
