#pragma once
// On X11 with GLX, SDL takes the window configuration with the largest depth buffer of at least the
// bits asked for (32 on Mesa), though the scene needs 16: at 1920 x 1080 that is 8 MiB where 4 do.
// These open the window and its OpenGL 3.3 core context on the smallest one instead.
#include <SDL.h>

#include <optional>
#include <string>

namespace quorvale::glx {

struct DepthChoice {
    int config = 0;           // GLX_FBCONFIG_ID
    unsigned long visual = 0;  // the X visual the window must have
    int depthBits = 0;
};

// The double-buffered true-colour configuration of the default depth with the fewest depth bits
// (at least 16, fewer than 24), no stencil, accumulation or samples; nothing when the display has
// none, is no X11 display with GLX, or offers no core contexts.
std::optional<DepthChoice> SmallDepth();

// Creates the window (SDL_WINDOW_OPENGL among the flags) on the choice's visual and makes an
// OpenGL 3.3 core context of that configuration current on it, which SDL then swaps, presents and
// deletes as its own. False, with nothing left open, when any step fails.
bool OpenWindow(const DepthChoice& choice, const char* title, int x, int y, int width, int height, Uint32 flags,
                SDL_Window*& window, SDL_GLContext& context);

}  // namespace quorvale::glx
