/*
 * Picks a GLX framebuffer configuration with a small depth buffer, then opens an SDL window with
 * an OpenGL context on it. SmallDepth reads the display's configurations through a hidden probe
 * window and returns plain ids, so its choice stays usable after the probe is destroyed.
 * OpenWindow passes the visual id to SDL as a hint and looks the configuration up again by its id
 * for GLX.
 */
#include "platform/window/GlxDepth.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <epoxy/glx.h>

#include <cstdio>
#include <string_view>

namespace quorvale::glx {

namespace {

// X errors raised by the calls below are noted rather than ending the program.
bool s_failed = false;
int NoteError(Display*, XErrorEvent*) {
    s_failed = true;
    return 0;
}

// A failed query gives -1, which the tests in SmallDepth reject for depth, stencil, accumulation
// and caveat, but accept as no samples.
int Attribute(Display* display, GLXFBConfig config, int attribute) {
    int value = 0;
    return glXGetFBConfigAttrib(display, config, attribute, &value) == Success ? value : -1;
}

}  // namespace

std::optional<DepthChoice> SmallDepth() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::string_view(driver) != "x11" || SDL_GetHintBoolean("SDL_VIDEO_X11_FORCE_EGL", SDL_FALSE))
        return std::nullopt;
    // Asked on SDL's own connection, which a hidden window of no kind shows, so GLX starts once.
    SDL_Window* probe = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_HIDDEN);
    if (!probe) return std::nullopt;
    SDL_SysWMinfo info;
    // SDL checks this version before it fills the struct, so it must be set first.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(probe, &info) || info.subsystem != SDL_SYSWM_X11) {
        SDL_DestroyWindow(probe);
        return std::nullopt;
    }
    Display* display = info.info.x11.display;
    const int screen = DefaultScreen(display);
    std::optional<DepthChoice> best;
    int count = 0;
    // The sizes here are minimums and GLX sorts deeper buffers first, so the loop below has to
    // look through the whole list for the smallest.
    const int wanted[] = {GLX_X_RENDERABLE, True, GLX_DRAWABLE_TYPE, GLX_WINDOW_BIT, GLX_RENDER_TYPE, GLX_RGBA_BIT,
                          GLX_X_VISUAL_TYPE, GLX_TRUE_COLOR, GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8,
                          GLX_DOUBLEBUFFER, True, GLX_DEPTH_SIZE, 16, GLX_STENCIL_SIZE, 0, None};
    GLXFBConfig* configs = nullptr;
    // Without the extension the count stays 0, the loop is skipped and the result is empty.
    if (epoxy_has_glx_extension(display, screen, "GLX_ARB_create_context_profile"))
        configs = glXChooseFBConfig(display, screen, wanted, &count);
    for (int i = 0; i < count; ++i) {
        const GLXFBConfig config = configs[i];
        const int depth = Attribute(display, config, GLX_DEPTH_SIZE);
        // Only a strictly smaller depth replaces the best one: once a 16-bit configuration is
        // held, later 16-bit ones are passed over.
        if (depth < 16 || depth >= 24 || (best && depth >= best->depthBits) ||
            Attribute(display, config, GLX_STENCIL_SIZE) != 0 || Attribute(display, config, GLX_ACCUM_RED_SIZE) != 0 ||
            Attribute(display, config, GLX_SAMPLES) > 0 || Attribute(display, config, GLX_CONFIG_CAVEAT) != GLX_NONE)
            continue;
        // A visual of the screen's own depth: a 32-bit one would make the window see-through.
        XVisualInfo* visual = glXGetVisualFromFBConfig(display, config);
        if (!visual) continue;
        if (visual->depth == DefaultDepth(display, screen))
            best = DepthChoice{Attribute(display, config, GLX_FBCONFIG_ID), visual->visualid, depth};
        XFree(visual);
    }
    if (configs) XFree(configs);
    SDL_DestroyWindow(probe);
    return best;
}

bool OpenWindow(const DepthChoice& choice, const char* title, int x, int y, int width, int height, Uint32 flags,
                SDL_Window*& window, SDL_GLContext& context) {
    char visual[32];
    std::snprintf(visual, sizeof visual, "0x%lx", choice.visual);
    SDL_SetHint(SDL_HINT_VIDEO_X11_WINDOW_VISUALID, visual);
    window = SDL_CreateWindow(title, x, y, width, height, flags);
    // SDL reads the hint while creating a window, so it is cleared at once to keep later windows
    // off this visual.
    SDL_SetHint(SDL_HINT_VIDEO_X11_WINDOW_VISUALID, nullptr);
    if (!window) return false;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    GLXContext created = nullptr;
    if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
        Display* display = info.info.x11.display;
        const int pick[] = {GLX_FBCONFIG_ID, choice.config, None};
        int count = 0;
        GLXFBConfig* configs = glXChooseFBConfig(display, DefaultScreen(display), pick, &count);
        if (configs && count > 0) {
            const int attributes[] = {GLX_CONTEXT_MAJOR_VERSION_ARB, 3, GLX_CONTEXT_MINOR_VERSION_ARB, 3,
                                      GLX_CONTEXT_PROFILE_MASK_ARB, GLX_CONTEXT_CORE_PROFILE_BIT_ARB, None};
            s_failed = false;
            // Flushes out errors of earlier requests while the previous handler is still in place,
            // so they are not blamed on the context.
            XSync(display, False);
            const auto previous = XSetErrorHandler(NoteError);
            created = glXCreateContextAttribsARB(display, configs[0], nullptr, True, attributes);
            // X errors arrive late; waiting for the server here brings any from the creation in
            // before the handler is put back.
            XSync(display, False);
            XSetErrorHandler(previous);
            if (created && s_failed) {
                glXDestroyContext(display, created);
                created = nullptr;
            }
        }
        if (configs) XFree(configs);
    }
    // SDL's X11 contexts are GLX contexts: it makes this one current, swaps and deletes it as such.
    if (created && SDL_GL_MakeCurrent(window, created) == 0) {
        context = created;
        return true;
    }
    // A context exists only if the window info was filled, so its display is valid here; it goes
    // before the window does.
    if (created) glXDestroyContext(info.info.x11.display, created);
    SDL_DestroyWindow(window);
    window = nullptr;
    return false;
}

}  // namespace quorvale::glx
