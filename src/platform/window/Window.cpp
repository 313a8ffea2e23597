#include "platform/window/Window.h"

#include "platform/log/Log.h"
#ifndef __EMSCRIPTEN__
#include "platform/window/GlxDepth.h"
#endif

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>

#include <stdlib.h>

namespace quorvale {

namespace {

bool IsSet(const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value;
}

// Starts SDL's video with the window's class on X11 and its app id on Wayland, which SDL reads from
// the environment as it starts; set only meanwhile, so programs the game starts keep their own.
int InitVideo() {
    SDL_SetHint(SDL_HINT_APP_NAME, Window::kAppId);
    const char* variables[] = {"SDL_VIDEO_X11_WMCLASS", "SDL_VIDEO_WAYLAND_WMCLASS"};
    bool chosen[2] = {};
    for (int i = 0; i < 2; ++i) chosen[i] = !std::getenv(variables[i]) && setenv(variables[i], Window::kAppId, 0) == 0;
    const int status = SDL_InitSubSystem(SDL_INIT_VIDEO);
    for (int i = 0; i < 2; ++i)
        if (chosen[i]) unsetenv(variables[i]);
    return status;
}

// The display the environment names, for messages.
std::string DisplayName() {
    std::string name;
    if (IsSet("DISPLAY")) name = std::string("DISPLAY=") + std::getenv("DISPLAY");
    if (IsSet("WAYLAND_DISPLAY"))
        name += (name.empty() ? "" : ", ") + std::string("WAYLAND_DISPLAY=") + std::getenv("WAYLAND_DISPLAY");
    return name;
}

}  // namespace

bool Window::IsRefusedDriver(std::string_view driver, const char* requested) {
    if (driver != "offscreen" && driver != "dummy") return false;
    return !requested || driver != requested;
}

std::optional<std::string> Window::CheckDisplay() {
    if (!IsSet("DISPLAY") && !IsSet("WAYLAND_DISPLAY")) return std::string("no display (DISPLAY and WAYLAND_DISPLAY are not set)");
    // Once open, the connection is kept for the window that usually follows, so the display is
    // opened once per process rather than once to look and once to draw.
    if (s_displayHeld) return std::nullopt;
    if (InitVideo() != 0)
        return "cannot open the display (" + DisplayName() + "): " + SDL_GetError();
    // Without a reachable display SDL falls back to drivers that draw nowhere: a window nobody
    // sees. Those are taken only when SDL_VIDEODRIVER asks for them.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (IsRefusedDriver(driver ? driver : "", std::getenv("SDL_VIDEODRIVER"))) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return "cannot open the display (" + DisplayName() + ")";
    }
    s_displayHeld = true;
    return std::nullopt;
}

bool Window::s_displayHeld = false;

float Window::ScaleFor(const char* gdkScale, const char* qtScale, float dpi) {
    const auto parse = [](const char* text) {
        if (!text || !*text) return 0.0f;
        char* end = nullptr;
        const float value = std::strtof(text, &end);
        return end && *end == '\0' && std::isfinite(value) ? value : 0.0f;
    };
    float scale = parse(gdkScale);
    if (scale <= 0.0f) scale = parse(qtScale);
    if (scale <= 0.0f && dpi > 0.0f) scale = dpi / 96.0f;
    if (scale <= 0.0f) return 1.0f;
    // Quarter steps, so a display a few dots off 96 stays at 1.
    return std::clamp(std::round(scale * 4.0f) / 4.0f, 1.0f, 4.0f);
}

glm::ivec2 Window::FitToDisplay(glm::ivec2 points, float scale) {
    glm::ivec2 size(static_cast<int>(std::lround(points.x * scale)), static_cast<int>(std::lround(points.y * scale)));
    SDL_Rect usable{};
    if (scale <= 1.0f || SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) return size;
    // A scaled window larger than the desktop shrinks whole, keeping its shape.
    const double shrink = std::min({1.0, static_cast<double>(usable.w) / size.x, static_cast<double>(usable.h) / size.y});
    return {static_cast<int>(size.x * shrink), static_cast<int>(size.y * shrink)};
}

float Window::DisplayScale() {
    // Wayland scales the window itself; there SDL's points already are the desktop's.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::string_view(driver) != "x11") return 1.0f;
    float dpi = 0.0f;
    if (SDL_GetDisplayDPI(0, &dpi, nullptr, nullptr) != 0) dpi = 0.0f;
    return ScaleFor(std::getenv("GDK_SCALE"), std::getenv("QT_SCALE_FACTOR"), dpi);
}

Window::~Window() {
    Close();
    if (_controllersStarted) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void Window::Close() {
    if (_context) SDL_GL_DeleteContext(_context);
    if (_window) SDL_DestroyWindow(_window);
    _context = nullptr;
    _window = nullptr;
    if (_videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    _videoStarted = false;
}

int Window::SoftwareRasteriserThreads(int width, int height, unsigned cores) {
    constexpr long long kPixelsPerThread = 400'000;
    const long long pixels = static_cast<long long>(std::max(width, 1)) * std::max(height, 1);
    const long long wanted = (pixels + kPixelsPerThread - 1) / kPixelsPerThread;
    return static_cast<int>(std::clamp<long long>(wanted, 1, std::max(cores, 1u)));
}

bool Window::Open(const WindowOptions& options, std::string& error) {
    _options = options;
    if (std::getenv("LP_NUM_THREADS")) return OpenWindow(options, error);
    const int width = std::max(options.width, kMinimumWidth), height = std::max(options.height, kMinimumHeight);
    return OpenWithThreads(options, SoftwareRasteriserThreads(width, height, std::thread::hardware_concurrency()),
                           error);
}

bool Window::OpenWithThreads(const WindowOptions& options, int threads, std::string& error) {
    // Set only while GL opens, so programs started from the game (a browser) choose their own.
    setenv("LP_NUM_THREADS", std::to_string(threads).c_str(), 1);
    if (options.fullscreen)
        Log::Info("LP_NUM_THREADS={} for a fullscreen window, should Mesa's software rasteriser draw it", threads);
    else
        Log::Info("LP_NUM_THREADS={} for a {} x {} window, should Mesa's software rasteriser draw it", threads,
                  options.width, options.height);
    const bool opened = OpenWindow(options, error);
    unsetenv("LP_NUM_THREADS");
    _threads = opened ? threads : 0;
    return opened;
}

int Window::WantedRasteriserThreads() const {
    if (_threads == 0) return 0;
    const glm::ivec2 pixels = DrawableSize();
    return SoftwareRasteriserThreads(pixels.x, pixels.y, std::thread::hardware_concurrency());
}

bool Window::Reopen(int threads, std::string& error) {
    WindowOptions options = _options;
    const glm::ivec2 size = Size();
    options.fullscreen = IsFullscreen();
    if (!options.fullscreen && size.x > 0 && size.y > 0) {
        options.width = size.x, options.height = size.y;
        glm::ivec2 at(0);
        SDL_GetWindowPosition(_window, &at.x, &at.y);
        options.position = at;
    }
    Close();
    // The display closes once nothing holds it, and the rasteriser's threads go with it.
    if (s_displayHeld) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    s_displayHeld = false;
    _options = options;
    return OpenWithThreads(options, threads, error);
}

bool Window::OpenWindow(const WindowOptions& options, std::string& error) {
    if (InitVideo() != 0) {
        error = std::string("cannot start video: ") + SDL_GetError();
        return false;
    }
    _videoStarted = true;
    // Game controllers are optional: without the subsystem they are simply not offered.
    if (!_controllersStarted) _controllersStarted = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    // Leave the desktop compositor on: a windowed puzzle game gains nothing from bypassing it.
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
#ifdef __EMSCRIPTEN__
    // The page draws with WebGL 2, which is OpenGL ES 3.0.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
#endif
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // Frames with one sample per pixel are drawn straight into the window, depth test included.
    // A display that offers no window with a depth buffer gets one without: the renderer then
    // draws offscreen and copies the frame in.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    const glm::ivec2 at = options.position.value_or(glm::ivec2(SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED));
#ifndef __EMSCRIPTEN__
    // The scene needs 16 bits of depth; on X11 the smallest depth buffer is chosen by hand.
    if (const auto small = glx::SmallDepth()) {
        SDL_GLContext context = nullptr;
        if (glx::OpenWindow(*small, options.title.c_str(), at.x, at.y, options.width, options.height, flags, _window,
                            context)) {
            _context = context;
            Log::Info("A {}-bit depth buffer (GLX configuration {:#x})", small->depthBits, small->config);
        }
    }
#endif
    for (const int depthBits : {24, 0}) {
        if (_context) break;
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depthBits);
        _window = SDL_CreateWindow(options.title.c_str(), at.x, at.y, options.width, options.height, flags);
        if (!_window) {
            error = std::string("cannot create the window: ") + SDL_GetError();
            continue;
        }
        _context = SDL_GL_CreateContext(_window);
        if (_context) break;
        error = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
        SDL_DestroyWindow(_window);
        _window = nullptr;
    }
    if (!_window || !_context) return false;
    SDL_SetWindowMinimumSize(_window, options.minimumWidth, options.minimumHeight);
    SetIcon(options);
    SDL_GL_MakeCurrent(_window, _context);
    _vsync = SDL_GL_SetSwapInterval(1) == 0;
    if (!_vsync) SDL_GL_SetSwapInterval(0);
    return true;
}

void Window::SetIcon(const WindowOptions& options) {
    const int side = options.iconSide;
    if (side <= 0 || options.iconRgba.size() != static_cast<std::size_t>(side) * side * 4) return;
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(options.iconRgba.data()), side,
                                                           side, 32, side * 4, SDL_PIXELFORMAT_RGBA32);
    if (!icon) return;
    SDL_SetWindowIcon(_window, icon);
    SDL_FreeSurface(icon);
}

void Window::Swap() {
    if (_window) SDL_GL_SwapWindow(_window);
}

glm::ivec2 Window::Size() const {
    glm::ivec2 size(0);
    if (_window) SDL_GetWindowSize(_window, &size.x, &size.y);
    return size;
}

glm::ivec2 Window::DrawableSize() const {
    glm::ivec2 size(0);
    if (_window) SDL_GL_GetDrawableSize(_window, &size.x, &size.y);
    return size;
}

void Window::ToggleFullscreen() {
    if (_window) SDL_SetWindowFullscreen(_window, IsFullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

bool Window::IsFullscreen() const {
    return _window && (SDL_GetWindowFlags(_window) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
}

std::uint32_t Window::Id() const { return _window ? SDL_GetWindowID(_window) : 0; }

}  // namespace quorvale
