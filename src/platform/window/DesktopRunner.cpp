#include "platform/window/DesktopRunner.h"

#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/render/CanvasLayout.h"
#include "platform/render/Png.h"
#include "platform/gl/GlRenderer.h"
#include "platform/runtime/Engine.h"
#include "platform/window/FramePacer.h"
#include "platform/window/Window.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace quorvale {

namespace {

using Clock = std::chrono::steady_clock;

// When this program was loaded, for runs that cannot read their start time from the system.
const Clock::time_point kLoadedAt = Clock::now();

// Seconds since the process started: its start time in clock ticks since boot against the boot
// clock, or since the program was loaded when /proc cannot tell.
double SecondsSinceProcessStart() {
    std::ifstream stat("/proc/self/stat");
    std::string text;
    std::getline(stat, text);
    // Fields after the command name (which may hold spaces) start after the last ')'.
    const std::size_t close = text.rfind(')');
    timespec boot{};
    if (close != std::string::npos && clock_gettime(CLOCK_BOOTTIME, &boot) == 0) {
        std::istringstream fields(text.substr(close + 2));
        std::string field;
        // starttime is field 22 of the line; the state (field 3) is the first after ')'.
        for (int index = 3; index < 22 && fields >> field; ++index) {
        }
        unsigned long long ticks = 0;
        if (fields >> ticks) {
            const double started = static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
            const double now = static_cast<double>(boot.tv_sec) + static_cast<double>(boot.tv_nsec) * 1e-9;
            if (now >= started) return now - started;
        }
    }
    return std::chrono::duration<double>(Clock::now() - kLoadedAt).count();
}

double ThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Where a swipe ends, from the centre of a screen of the given size.
glm::vec2 SwipeEnd(const glm::vec2& centre, char direction) {
    const float d = InputScript::kSwipeLength;
    switch (direction) {
        case 'L': return centre + glm::vec2(-d, 0.0f);
        case 'U': return centre + glm::vec2(0.0f, d);
        case 'D': return centre + glm::vec2(0.0f, -d);
        default: return centre + glm::vec2(d, 0.0f);
    }
}

}  // namespace

DesktopRunner::DesktopRunner(Engine& engine, Window& window, GlRenderer& renderer, Input& input)
    : _engine(engine), _window(window), _renderer(renderer), _input(input),
      _backend([this](const InputEvent& event) { Dispatch(event); }) {
    _keyActions[KeyCode::F11] = [this] { _window.ToggleFullscreen(); };
}

void DesktopRunner::Dispatch(const InputEvent& event) {
    _inputSeen = true;
    _input.Queue(event);
    if (event.kind != InputEvent::Kind::KeyDown) return;
    if (auto it = _keyActions.find(event.key); it != _keyActions.end() && it->second) it->second();
}

void DesktopRunner::UpdateScreenSize() {
    const glm::ivec2 size = _window.Size();
    _backend.SetWindowSize(size.x, size.y);
    _input.SetScreenSize(size.x, size.y);
}

DesktopRunner::Wake DesktopRunner::Handle(const SDL_Event& event) {
    if (event.type == SDL_QUIT) {
        _quit = true;
        return Wake::Frame;
    }
    if (event.type == SDL_WINDOWEVENT) {
        switch (event.window.event) {
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                UpdateScreenSize();
                _resized = true;
                return Wake::Frame;
            case SDL_WINDOWEVENT_CLOSE: _quit = true; return Wake::Frame;
            // The stage clock waits while the window is in the background.
            case SDL_WINDOWEVENT_FOCUS_LOST:
            case SDL_WINDOWEVENT_MINIMIZED: _input.SetWindowActive(false); return Wake::Frame;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
            case SDL_WINDOWEVENT_RESTORED: _input.SetWindowActive(true); return Wake::Frame;
            case SDL_WINDOWEVENT_EXPOSED: _exposed = true; return Wake::Present;
            default: return Wake::None;
        }
    }
    _backend.Handle(event);
    return _inputSeen ? Wake::Frame : Wake::None;
}

void DesktopRunner::FitRasteriserThreads() {
    const int threads = _window.RasteriserThreads(), wanted = _window.WantedRasteriserThreads();
    if (threads == 0 || wanted == threads || (wanted < threads && wanted * 2 > threads)) return;
    const auto started = Clock::now();
    _renderer.ReleaseGl();
    std::string error;
    if (!_window.Reopen(wanted, error) || !_renderer.Initialise(error)) {
        Log::Error("The window cannot be opened again for {} rasteriser threads: {}", wanted, error);
        _quit = true;
        return;
    }
    UpdateScreenSize();
    Log::Info("The window was opened again for {} rasteriser threads in {:.0f} ms", wanted,
              std::chrono::duration<double, std::milli>(Clock::now() - started).count());
}

void DesktopRunner::PollEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) Handle(event);
}

void DesktopRunner::WaitForEvents(Clock::time_point until, const std::atomic<bool>& stop) {
    while (!stop.load() && !_quit) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        if (left <= 0) return;
        // Short slices, so a stop request from a signal is seen soon.
        SDL_Event event;
        if (!SDL_WaitEventTimeout(&event, static_cast<int>(std::min<long long>(left, 100)))) continue;
        switch (Handle(event)) {
            case Wake::Frame: return;
            case Wake::Present:
                // The window lost its picture: show the last frame again, without a new one, or
                // draw one when frames go straight into the window and nothing else holds them.
                if (!_renderer.CanPresentAgain()) return;
                _renderer.Present();
                _window.Swap();
                ++_presents;
                _exposed = false;
                break;
            case Wake::None: break;
        }
    }
}

void DesktopRunner::StartSwipe(const ScriptEvent& event) {
    const glm::vec2 centre(static_cast<float>(Input::screenWidth()) * 0.5f,
                           static_cast<float>(Input::screenHeight()) * 0.5f);
    const glm::vec2 end = SwipeEnd(centre, event.direction);
    const bool touch = event.device != ScriptEvent::Device::Mouse;
    const bool pointer = event.device != ScriptEvent::Device::Touch;
    InputEvent press, release;
    if (touch) {
        press.kind = release.kind = InputEvent::Kind::Touch;
        press.touch.fingerId = release.touch.fingerId = 0;
        press.touch.phase = TouchPhase::Began;
        press.touch.position = centre;
        release.touch.phase = TouchPhase::Ended;
        release.touch.position = end;
        Dispatch(press);
        _nextFrame.push_back(release);
    }
    if (pointer) {
        press = release = InputEvent{};
        press.kind = InputEvent::Kind::PointerDown;
        release.kind = InputEvent::Kind::PointerUp;
        press.position = centre;
        release.position = end;
        press.fromTouch = release.fromTouch = touch;
        Dispatch(press);
        _nextFrame.push_back(release);
    }
}

void DesktopRunner::SendPointer(const ScriptEvent& event) {
    // Canvas to window points: the layout the canvas is drawn with, y flipped to the window's top-down.
    const glm::ivec2 size = _window.Size();
    const CanvasLayout layout(static_cast<float>(size.x), static_cast<float>(size.y));
    const glm::vec2 at = layout.ToScreen({event.x, event.y});
    const int x = static_cast<int>(std::lround(at.x)), y = static_cast<int>(std::lround(static_cast<float>(size.y) - at.y));
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.windowID = _window.Id();
    motion.motion.x = x;
    motion.motion.y = y;
    SDL_PushEvent(&motion);
    if (event.kind != ScriptEvent::Kind::Click) return;
    SDL_Event press{};
    press.type = SDL_MOUSEBUTTONDOWN;
    press.button.windowID = _window.Id();
    press.button.button = SDL_BUTTON_LEFT;
    press.button.state = SDL_PRESSED;
    press.button.clicks = 1;
    press.button.x = x;
    press.button.y = y;
    SDL_PushEvent(&press);
    SDL_Event release = press;
    release.type = SDL_MOUSEBUTTONUP;
    release.button.state = SDL_RELEASED;
    _nextWindowEvents.push_back(release);
}

void DesktopRunner::SendText(const std::string& text) {
    // Typed text arrives as the window's text events, a few bytes each, as a keyboard sends it.
    for (std::size_t at = 0; at < text.size();) {
        SDL_Event typed{};
        typed.type = SDL_TEXTINPUT;
        typed.text.windowID = _window.Id();
        const std::size_t length = std::min(text.size() - at, sizeof(typed.text.text) - 1);
        text.copy(typed.text.text, length, at);
        SDL_PushEvent(&typed);
        at += length;
    }
}

void DesktopRunner::SendPad(const std::string& name) {
    static const std::pair<const char*, SDL_GameControllerButton> kButtons[] = {
        {"A", SDL_CONTROLLER_BUTTON_A},           {"B", SDL_CONTROLLER_BUTTON_B},
        {"Y", SDL_CONTROLLER_BUTTON_Y},           {"Start", SDL_CONTROLLER_BUTTON_START},
        {"Up", SDL_CONTROLLER_BUTTON_DPAD_UP},    {"Down", SDL_CONTROLLER_BUTTON_DPAD_DOWN},
        {"Left", SDL_CONTROLLER_BUTTON_DPAD_LEFT}, {"Right", SDL_CONTROLLER_BUTTON_DPAD_RIGHT}};
    for (const auto& [button, code] : kButtons) {
        if (name != button) continue;
        SDL_Event press{};
        press.type = SDL_CONTROLLERBUTTONDOWN;
        press.cbutton.button = static_cast<Uint8>(code);
        press.cbutton.state = SDL_PRESSED;
        SDL_PushEvent(&press);
    }
}

void DesktopRunner::PlayScript(double seconds) {
    if (!_script) return;
    if (_script->IsSettling()) {
        // At rest: the last frame left nothing due, no scripted input waits for its next half, and
        // a few frames ran since the settle came due, so what the input before it started is running.
        ++_settleFrames;
        const double waited = seconds - _script->SettleStarted();
        const bool rest = _settleFrames > kSettleFrames && _nextFrame.empty() && _nextWindowEvents.empty() &&
                          _engine.IsSettled(InputScript::kSettleHorizon);
        if (rest) {
            Log::Info("Script line {}: at rest after {:.2f} s", _script->SettleLine(), waited);
        } else if (waited >= InputScript::kLongestSettle) {
            Log::Error("Script line {}: the game did not come to rest in {:.0f} s", _script->SettleLine(), waited);
        }
        if (rest || waited >= InputScript::kLongestSettle) {
            _script->EndSettle(seconds);
            _settleFrames = 0;
        }
    }
    for (SDL_Event& event : _nextWindowEvents) SDL_PushEvent(&event);
    _nextWindowEvents.clear();
    for (const ScriptEvent& event : _script->TakeDue(seconds)) {
        InputEvent out;
        switch (event.kind) {
            case ScriptEvent::Kind::Key:
                out.kind = InputEvent::Kind::KeyDown;
                out.key = event.key;
                Dispatch(out);
                break;
            case ScriptEvent::Kind::Swipe: StartSwipe(event); break;
            case ScriptEvent::Kind::DoubleTap:
                out.kind = InputEvent::Kind::Tap;
                out.tapCount = 2;
                Dispatch(out);
                break;
            case ScriptEvent::Kind::Screenshot: _screenshots.push_back(event.file); break;
            case ScriptEvent::Kind::State: _states.push_back(event.file); break;
            case ScriptEvent::Kind::Type: SendText(event.text); break;
            case ScriptEvent::Kind::Pad: SendPad(event.text); break;
            case ScriptEvent::Kind::Quit: _quit = true; break;
            case ScriptEvent::Kind::Settle: break;  // TakeDue holds the script there; never handed out
            case ScriptEvent::Kind::Click:
            case ScriptEvent::Kind::Hover: SendPointer(event); break;
        }
    }
}

void DesktopRunner::SaveScreenshot(const std::filesystem::path& file) {
    const RgbImage image = _renderer.ReadLastFrame();
    if (image.IsEmpty()) {
        Log::Error("Screenshot {}: there is no frame to capture", file.string());
    } else if (!Png::Save(image, file)) {
        Log::Error("Screenshot {}: cannot be written", file.string());
    } else {
        Log::Info("Screenshot {} saved ({} x {})", file.string(), image.width, image.height);
    }
}

int DesktopRunner::Run(const std::atomic<bool>& stop) {
    UpdateScreenSize();
    _wasFullscreen = _window.IsFullscreen();
    const auto started = Clock::now();
    auto last = started;
    auto deadline = started;
    auto lastInput = started;
    double longestStep = kMaximumFrameStep;
    int frames = 0;
    bool holdNext = false;
    while (!stop.load() && !_quit) {
        const int rate = _engine.TargetFrameRate() > 0 ? _engine.TargetFrameRate() : 60;
        const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / rate));
        const auto now = Clock::now();
        // After a wait at rest the step covers the whole wait, so the clock keeps to real time.
        const float step = frames == 0 ? 1.0f / static_cast<float>(rate)
                                       : std::min(std::chrono::duration<float>(now - last).count(),
                                                  static_cast<float>(longestStep));
        last = now;

        for (const InputEvent& event : _nextFrame) Dispatch(event);
        _nextFrame.clear();
        PollEvents();
        if (_resized) _threadsCheck = now + std::chrono::milliseconds(500);
        if (_threadsCheck && (now >= *_threadsCheck || _window.IsFullscreen() != _wasFullscreen)) {
            _threadsCheck.reset();
            _wasFullscreen = _window.IsFullscreen();
            FitRasteriserThreads();
        }
        PlayScript(std::chrono::duration<double>(now - started).count());
        // A frame that only keeps the clock while the decorations rest leaves the last picture up.
        const bool held = holdNext && !_inputSeen && !_resized && _screenshots.empty() && !_renderer.WantsFrame() &&
                          !_exposed;
        holdNext = false;
        const bool exposed = _exposed;
        if (!held) _exposed = false;
        _resized = false;
        if (_inputSeen) lastInput = now;
        _inputSeen = false;
        const auto sinceInput = [&lastInput] { return std::chrono::duration<double>(Clock::now() - lastInput).count(); };
        if (_idle) _engine.SetDecorationsResting(_pacer.DecorationsRest(sinceInput()));

        const double cpuBefore = ThreadCpuSeconds();
        _renderer.SetHolding(held);
        _engine.Frame(std::clamp(step, 0.0f, static_cast<float>(longestStep)));
        _renderer.SetHolding(false);
        _frameMilliseconds.push_back(static_cast<float>((ThreadCpuSeconds() - cpuBefore) * 1000.0));
        if (!held) {
            const GlFrameStats& stats = _renderer.LastFrameStats();
            _drawnPixels += stats.drawnPixels;
            _framePixels += static_cast<long long>(_window.DrawableSize().x) * _window.DrawableSize().y;
        }

        for (const auto& file : _states)
            if (_stateWriter) _stateWriter(file);
        _states.clear();
        // Until the UI has been shown once, a frame whose scene the next frame replaces (the title
        // handing over to the game) and that drew no UI is not shown, and the next frame follows at
        // once: the first picture in the window is the complete title, not the sky before it.
        const bool handover = !held && !_firstComplete && _handovers < kMaximumHandovers &&
                              _engine.IsSceneLoadPending() && _renderer.LastFrameStats().widgets == 0;
        if (handover) {
            ++_handovers;
            continue;
        }
        const auto beforeSwap = Clock::now();
        // A frame in which nothing changed is not shown again: the window shows it already,
        // unless it lost its picture or a copy of the frame is wanted. The first frame is always shown.
        const bool same = _presents > 0 && _renderer.LastFrameUnchanged() && !exposed && _screenshots.empty() && !_renderer.WantsFrame();
        if (!held && !same) {
            _renderer.Present();
            for (const auto& file : _screenshots) SaveScreenshot(file);
            _screenshots.clear();
            _window.Swap();
            ++_presents;
            // The first frame with the UI on it: what start-up is measured to.
            if (!_firstComplete && _renderer.LastFrameStats().widgets > 0) {
                _firstComplete = true;
                Log::Info("First complete frame (the UI drawn) is presented frame {}, {:.3f} s after the process started",
                          _presents, SecondsSinceProcessStart());
            }
        }
        const auto swapped = Clock::now();
        if (!_firstFrame) {
            _firstFrame = SecondsSinceProcessStart();
            Log::Info("First frame presented {:.3f} s after the process started", *_firstFrame);
            if (_afterFirstFrame) _afterFirstFrame();
        }
        ++frames;
        if (_frameLimit && frames >= *_frameLimit) break;

        FramePacer::Plan plan{1.0 / rate, false};
        if (_idle && _nextFrame.empty() && _screenshots.empty()) {
            const double scriptDue =
                _script ? _script->NextTime() - std::chrono::duration<double>(swapped - started).count()
                        : FramePacer::kNever;
            plan = _pacer.Next(sinceInput(), _engine.SecondsUntilDue(), scriptDue, rate);
        }
        holdNext = plan.hold;
        if (plan.idle) {
            longestStep = std::max(static_cast<double>(kMaximumFrameStep), plan.wait + 1.0 / rate);
            WaitForEvents(swapped + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(plan.wait)),
                          stop);
            deadline = Clock::now();
            continue;
        }
        longestStep = kMaximumFrameStep;
        // Vsync paces the loop when the swap waited for the display; otherwise sleep to the beat.
        deadline += period;
        if (swapped > deadline + period) deadline = swapped;
        const bool swapWaited = _window.HasVsync() && swapped - beforeSwap > period / 4;
        if (!swapWaited) std::this_thread::sleep_until(deadline);
    }
    LogSummary();
    return 0;
}

void DesktopRunner::LogSummary() const {
    if (_frameMilliseconds.empty()) return;
    std::vector<float> sorted = _frameMilliseconds;
    std::sort(sorted.begin(), sorted.end());
    auto at = [&](double share) {
        const auto index = static_cast<std::size_t>(share * static_cast<double>(sorted.size() - 1) + 0.5);
        return sorted[std::min(index, sorted.size() - 1)];
    };
    Log::Info("Frame CPU over {} frames ({} presented): median {:.2f} ms, 99th percentile {:.2f} ms, worst {:.2f} ms; "
              "{:.1f} % of the frames' pixels drawn",
              sorted.size(), _presents, at(0.5), at(0.99), sorted.back(),
              _framePixels > 0 ? 100.0 * static_cast<double>(_drawnPixels) / static_cast<double>(_framePixels) : 0.0);
}

}  // namespace quorvale
