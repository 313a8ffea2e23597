#pragma once
// The window's frame loop: poll the window's events, run one engine frame on the real clock
// (clamped, so a stall does not leap the game ahead), show the frame and swap, paced at the
// engine's target frame rate by vsync or, without it, by sleeping. When the board is at rest
// (FramePacer) it instead sleeps on the window's events until the next thing is due: input or a
// resize wakes it for a frame at once, an expose shows the last frame again. It can play an
// InputScript, stops when the window closes, and measures the first presented frame and each
// frame's CPU time.
#include "platform/window/FramePacer.h"
#include "platform/window/InputScript.h"
#include "platform/window/SdlInputBackend.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <vector>

union SDL_Event;

namespace quorvale {

class Engine;
class GlRenderer;
class Input;
class Window;

class DesktopRunner {
public:
    // Longest frame step the game is given, in seconds.
    static constexpr float kMaximumFrameStep = 0.25f;
    // Frames at start that hand over to another scene before anything is shown (see Handovers).
    static constexpr int kMaximumHandovers = 3;
    // A scripted settle ends no sooner than this many frames after it came due.
    static constexpr int kSettleFrames = 3;

    DesktopRunner(Engine& engine, Window& window, GlRenderer& renderer, Input& input);

    void SetScript(InputScript script) { _script = std::move(script); }
    // Stops after this many frames. A run with a frame limit never idles, so its frames keep to
    // the target rate.
    void SetFrameLimit(int frames) {
        _frameLimit = frames;
        _idle = false;
    }
    // Whether the loop sleeps while the board is at rest; on unless a frame limit was set.
    void SetIdle(bool idle) { _idle = idle; }
    // How it sleeps at rest.
    void SetPacer(const FramePacer& pacer) { _pacer = pacer; }
    // Runs once, right after the first frame was presented (work that should not delay it).
    void AfterFirstFrame(std::function<void()> action) { _afterFirstFrame = std::move(action); }
    // Runs `action` after the key reached the game's input, whether pressed or scripted.
    // F11 toggles fullscreen unless replaced here.
    void OnKey(KeyCode key, std::function<void()> action) { _keyActions[key] = std::move(action); }
    // What a script's "state FILE" writes, after the frame it is due in.
    void SetStateWriter(std::function<void(const std::filesystem::path&)> writer) { _stateWriter = std::move(writer); }
    // The window's keyboard, pointer and game controllers.
    const SdlInputBackend& Devices() const { return _backend; }
    // Ends the run once the current frame is shown; callable from inside a frame.
    void RequestStop() { _quit = true; }

    // Runs until the window closes, the script quits, the frame limit is met or stop is set.
    // Returns the exit status.
    int Run(const std::atomic<bool>& stop);

    // Seconds from process start to the first frame shown, once there was one.
    std::optional<double> FirstFrameSeconds() const { return _firstFrame; }
    // CPU time of the main thread in each engine frame (update and draw submission), in ms.
    const std::vector<float>& FrameMilliseconds() const { return _frameMilliseconds; }
    // Frames shown in the window: every engine frame but those that only keep the clock while the
    // decorations rest and those in which nothing drawn changed, and the last one again on an expose.
    int Presents() const { return _presents; }
    // Frames before the first shown one that drew no UI while the next frame replaced their
    // scene: run, but never shown and not counted against the frame limit.
    int Handovers() const { return _handovers; }

private:
    using Clock = std::chrono::steady_clock;
    // What a window event asks of the loop.
    enum class Wake { None, Frame, Present };

    Wake Handle(const SDL_Event& event);
    void WaitForEvents(Clock::time_point until, const std::atomic<bool>& stop);
    void PollEvents();
    void Dispatch(const InputEvent& event);
    void PlayScript(double seconds);
    void StartSwipe(const ScriptEvent& event);
    // Sends a scripted click or hover through SDL as the window's own mouse events.
    void SendPointer(const ScriptEvent& event);
    // Sends scripted typing through SDL as the window's own text events.
    void SendText(const std::string& text);
    // Sends a scripted game controller button through SDL as a controller's own event.
    void SendPad(const std::string& name);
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
    // Events that belong to the next frame (the second half of a scripted swipe).
    std::vector<InputEvent> _nextFrame;
    // Window events to send at the next scripted step (a click's release).
    std::vector<SDL_Event> _nextWindowEvents;
    // Frames run since a scripted settle came due.
    int _settleFrames = 0;
    std::vector<std::filesystem::path> _screenshots;
    std::vector<std::filesystem::path> _states;
    std::function<void(const std::filesystem::path&)> _stateWriter;
    std::optional<int> _frameLimit;
    bool _idle = true;
    FramePacer _pacer;
    // Set by every event that reached the game's input (or a dialog) since it was last cleared.
    bool _inputSeen = false;
    // Set when the window's size changed since the last frame.
    bool _resized = false;
    // Set when the window lost its picture and no frame has been shown since.
    bool _exposed = false;
    int _presents = 0;
    int _handovers = 0;
    std::function<void()> _afterFirstFrame;
    bool _quit = false;
    std::optional<double> _firstFrame;
    bool _firstComplete = false;
    // Opens the window again with the rasteriser thread count its size wants (more at once; fewer
    // once it wants half or less), the renderer's GL built again with it: at once when it went
    // fullscreen or back, otherwise once its size has held for half a second, so a window being
    // dragged larger is not opened again under the pointer.
    void FitRasteriserThreads();
    std::optional<std::chrono::steady_clock::time_point> _threadsCheck;
    bool _wasFullscreen = false;
    std::vector<float> _frameMilliseconds;
    // Pixels the drawn frames drew again, and all their pixels.
    long long _drawnPixels = 0, _framePixels = 0;
};

}  // namespace quorvale
