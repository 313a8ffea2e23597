// The reference for the desktop figures: the game's window with nothing in it. The same SDL2
// window (450 x 800 points, resizable, high-DPI) and GL 3.3 core context as the game opens; each
// frame clears and presents, paced at 60 Hz by vsync or, without it, by sleeping to the beat.
// Usage: empty_window [--seconds S] [--fullscreen] [--size WxH]
#include <SDL.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

// Opens a window, clears and presents it until the time is up or it is closed, then reports the
// drawable size on stderr. Bad arguments exit with 2, a failed SDL, window or context start with
// 1. The width and height hold the requested points at first and the drawable's pixels once the
// loop runs.
int main(int argc, char** argv) {
    double seconds = 5.0;
    bool fullscreen = false;
    int width = 450, height = 800;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) {
            // Text that is not a number gives 0, and the loop then ends before its first frame.
            seconds = std::atof(argv[++i]);
        } else if (std::strcmp(argv[i], "--fullscreen") == 0) {
            fullscreen = true;
        } else if (std::strcmp(argv[i], "--size") == 0 && i + 1 < argc &&
                   std::sscanf(argv[i + 1], "%dx%d", &width, &height) == 2 && width > 0 && height > 0) {
            // The condition has already parsed the size, so this only steps over it. A value such
            // as 450x fills one number instead of two and ends in the usage message.
            ++i;
        } else {
            std::fprintf(stderr, "usage: empty_window [--seconds S] [--fullscreen] [--size WxH]\n");
            return 2;
        }
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "empty_window: cannot start video: %s\n", SDL_GetError());
        return 1;
    }
    // SDL reads these attributes when it creates the window and context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_SHOWN;
    SDL_Window* window =
        SDL_CreateWindow("Empty", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!window) {
        std::fprintf(stderr, "empty_window: cannot create the window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        std::fprintf(stderr, "empty_window: no OpenGL 3.3 core context: %s\n", SDL_GetError());
        return 1;
    }
    // Needs a current context, which creating it has provided; 0 means the interval was accepted.
    const bool vsync = SDL_GL_SetSwapInterval(1) == 0;
    if (!vsync) SDL_GL_SetSwapInterval(0);
    // As the game's F11 does.
    if (fullscreen) SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    std::fprintf(stderr, "renderer: %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));

    using Clock = std::chrono::steady_clock;
    const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / 60.0));
    const auto started = Clock::now();
    const auto end = started + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    auto deadline = started;
    bool quit = false;
    while (!quit && Clock::now() < end) {
        SDL_Event event;
        while (SDL_PollEvent(&event))
            if (event.type == SDL_QUIT) quit = true;
        // Read every frame because the window can be resized, and on a high-DPI display pixels
        // outnumber points: at a scale of 2, 450 x 800 becomes 900 x 1600.
        SDL_GL_GetDrawableSize(window, &width, &height);
        glViewport(0, 0, width, height);
        glClearColor(0.55f, 0.70f, 0.86f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        const auto beforeSwap = Clock::now();
        SDL_GL_SwapWindow(window);
        const auto swapped = Clock::now();
        deadline += period;
        // More than one period late, the missed beats are dropped: a first swap ending at 100 ms
        // against a 16.7 ms deadline moves the deadline to 100. Smaller delays keep the old beat
        // and are caught up.
        if (swapped > deadline + period) deadline = swapped;
        // A swap that blocked for over a quarter period, about 4.2 ms, has already paced the
        // frame. If vsync was accepted but the swap returns sooner, the sleep keeps the loop from
        // spinning.
        if (!(vsync && swapped - beforeSwap > period / 4)) std::this_thread::sleep_until(deadline);
    }
    SDL_GL_GetDrawableSize(window, &width, &height);
    std::fprintf(stderr, "drawable: %d x %d\n", width, height);
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
