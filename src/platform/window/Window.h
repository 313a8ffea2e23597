#pragma once
// The desktop window: an SDL2 window with an OpenGL 3.3 core context, portrait by default,
// resizable, drawn at the display's full pixel density, with vsync where the driver offers it.
#include <glm/vec2.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct SDL_Window;

namespace quorvale {

struct WindowOptions {
    int width = 450;   // points
    int height = 800;  // points
    std::string title = "Quorvale";
    // Opens the window without showing it (tests that draw offscreen).
    bool hidden = false;
    // Opens it fullscreen on the desktop's resolution.
    bool fullscreen = false;
    // Where on the desktop, in points; centred unless given.
    std::optional<glm::ivec2> position;
    // The smallest size the window may be resized to, in points.
    int minimumWidth = 338;
    int minimumHeight = 600;
    // The window's icon: iconSide x iconSide pixels of RGBA with straight alpha; none when empty.
    std::vector<std::uint8_t> iconRgba;
    int iconSide = 0;
};

class Window {
public:
    // The smallest window, in points. The portrait canvas is letterboxed into any window shape,
    // so its scale follows the window's height: at this height canvas text of 24 units is still
    // 11 points tall and the dialog's text 16.
    static constexpr int kMinimumWidth = 338;
    static constexpr int kMinimumHeight = 600;
    // The window's class (X11) and app id (Wayland): the desktop file's name and StartupWMClass.
    static constexpr const char* kAppId = "com.morbrant.Quorvale";

    Window() = default;
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Why no window can be opened here (no display named, or the video system refuses), or
    // nothing when one can; then the display stays open for the window to come.
    // SDL's offscreen and dummy drivers show nothing; they are refused unless SDL_VIDEODRIVER
    // (`requested`, null when unset) names them.
    static std::optional<std::string> CheckDisplay();
    static bool IsRefusedDriver(std::string_view driver, const char* requested);

    // The desktop's UI scale from GDK_SCALE, else QT_SCALE_FACTOR, else the display's dots per
    // inch over 96 (0 when unknown): in quarter steps, 1 to 4.
    static float ScaleFor(const char* gdkScale, const char* qtScale, float dpi);
    // That scale for the open display (after CheckDisplay); 1 where the desktop scales windows
    // itself (Wayland).
    static float DisplayScale();
    // A size in points as pixels at the scale; a scaled size beyond the desktop's usable area
    // is shrunk to fit it, keeping its shape.
    static glm::ivec2 FitToDisplay(glm::ivec2 points, float scale);

    // How many threads Mesa's software rasteriser should draw this many pixels with, on a
    // machine with `cores` cores. By default it starts one a core, and on a small window the
    // threads cost more than they save: measured on a 15-core machine, one thread draws a
    // 450 x 800 frame of the game for about half the processor time of fifteen, while a
    // 1920 x 1080 frame needs three to keep 60 frames a second while the board slides and six
    // keep it on a busy machine for the same processor time.
    static int SoftwareRasteriserThreads(int width, int height, unsigned cores);

    // Opens the window and makes its GL context current. False with a reason on failure.
    // Unless LP_NUM_THREADS is set, it is set from the window's size while GL opens: the software
    // rasteriser reads it once per connection to the display, when GL first opens on it.
    // Changing the environment is not safe while other threads read it, so the game opens its
    // window first.
    bool Open(const WindowOptions& options, std::string& error);
    bool IsOpen() const { return _window != nullptr; }
    // The rasteriser thread count the window chose, and the one its drawable's size now wants;
    // 0 for both when LP_NUM_THREADS was set from outside.
    int RasteriserThreads() const { return _threads; }
    int WantedRasteriserThreads() const;
    // Opens the window again, with its size and fullscreen state, on a new connection to the
    // display with this many rasteriser threads: the only way to change the count. The GL
    // context and everything in it go; whoever holds GL objects releases them first and builds
    // them again after. False with a reason when no window could be opened.
    bool Reopen(int threads, std::string& error);
    void Swap();

    // The window's size in points (the input's screen units) and in pixels (what GL draws).
    glm::ivec2 Size() const;
    glm::ivec2 DrawableSize() const;
    // Switches between the window and fullscreen on the desktop's resolution.
    void ToggleFullscreen();
    bool IsFullscreen() const;
    // True when buffer swaps wait for the display's refresh.
    bool HasVsync() const { return _vsync; }
    std::uint32_t Id() const;

private:
    bool OpenWindow(const WindowOptions& options, std::string& error);
    // Opens it with LP_NUM_THREADS set to the count only while GL opens.
    bool OpenWithThreads(const WindowOptions& options, int threads, std::string& error);
    void Close();

    // Whether CheckDisplay keeps the display open for the window to come.
    static bool s_displayHeld;
    WindowOptions _options;
    int _threads = 0;
    void SetIcon(const WindowOptions& options);

    SDL_Window* _window = nullptr;
    void* _context = nullptr;
    bool _vsync = false;
    bool _videoStarted = false;
    bool _controllersStarted = false;
};

}  // namespace quorvale
