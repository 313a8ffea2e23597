#include "platform/gl/GlApi.h"
#include "platform/render/CanvasLayout.h"
#include "platform/window/GlxDepth.h"
#include "platform/window/Window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <stdlib.h>

namespace quorvale {
namespace {

// A window asked to be short and wide stays tall enough for the letterboxed canvas's text.
TEST(WindowTest, AShortWindowKeepsTheCanvasLegible) {
    if (const auto why = Window::CheckDisplay()) GTEST_SKIP() << *why;
    Window window;
    WindowOptions options;
    options.hidden = true;
    options.width = 800;
    options.height = 300;
    std::string error;
    ASSERT_TRUE(window.Open(options, error)) << error;
    const glm::ivec2 size = window.Size();
    EXPECT_EQ(size.x, 800);
    EXPECT_GE(size.y, Window::kMinimumHeight);
    const CanvasLayout layout(static_cast<float>(size.x), static_cast<float>(size.y));
    EXPECT_GE(layout.Scale() * 34.0f, 15.0f) << "the dialog's message text in points";
}

// On X11 the window's depth buffer is the display's smallest of 16 bits or more (SDL alone would
// take the largest), its context is OpenGL 3.3 core, and SDL takes it as its current one.
TEST(WindowTest, OnX11TheDepthBufferIsTheSmallestOfSixteenBitsOrMore) {
    if (const auto why = Window::CheckDisplay()) GTEST_SKIP() << *why;
    Window window;
    WindowOptions options;
    options.hidden = true;
    std::string error;
    ASSERT_TRUE(window.Open(options, error)) << error;
    const auto choice = glx::SmallDepth();
    if (!choice) GTEST_SKIP() << "no X11 display with a depth buffer of 16 to 23 bits";
    GLint bits = 0, major = 0, profile = 0;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &bits);
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    EXPECT_EQ(bits, choice->depthBits);
    EXPECT_GE(major, 3);
    EXPECT_TRUE(profile & GL_CONTEXT_CORE_PROFILE_BIT);
    EXPECT_NE(SDL_GL_GetCurrentWindow(), nullptr);
    EXPECT_NE(SDL_GL_GetCurrentContext(), nullptr);
    window.Swap();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The software rasteriser gets one thread per 400,000 pixels of the window, at least one and no
// more than the machine has cores.
TEST(WindowTest, RasteriserThreadsFollowTheWindowsSize) {
    struct Case {
        int width, height;
        unsigned cores;
        int threads;
    } cases[] = {
        {450, 800, 15, 1},    // the default window
        {500, 800, 15, 1},    // exactly one thread's share
        {501, 800, 15, 2},
        {1280, 720, 15, 3},
        {1920, 1080, 15, 6},
        {3840, 2160, 15, 15},  // capped by the cores
        {1920, 1080, 2, 2},
        {1920, 1080, 0, 1},   // the core count unknown
        {0, 0, 8, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Window::SoftwareRasteriserThreads(c.width, c.height, c.cores), c.threads)
            << c.width << " x " << c.height << " on " << c.cores << " cores";
}

// The count is set only while GL opens: a count the user set stays, and none is left behind for
// programs the game starts.
TEST(WindowTest, TheThreadCountLeavesTheEnvironmentAsItWas) {
    if (const auto why = Window::CheckDisplay()) GTEST_SKIP() << *why;
    const char* before = std::getenv("LP_NUM_THREADS");
    const std::string kept = before ? before : "";
    for (const char* value : {static_cast<const char*>(nullptr), "3"}) {
        if (value)
            setenv("LP_NUM_THREADS", value, 1);
        else
            unsetenv("LP_NUM_THREADS");
        Window window;
        WindowOptions options;
        options.hidden = true;
        std::string error;
        ASSERT_TRUE(window.Open(options, error)) << error;
        const char* after = std::getenv("LP_NUM_THREADS");
        if (value) {
            ASSERT_NE(after, nullptr);
            EXPECT_STREQ(after, value);
        } else {
            EXPECT_EQ(after, nullptr);
        }
    }
    if (before)
        setenv("LP_NUM_THREADS", kept.c_str(), 1);
    else
        unsetenv("LP_NUM_THREADS");
}

}  // namespace
}  // namespace quorvale

namespace quorvale {
namespace {

// Drivers that show nothing are refused unless SDL_VIDEODRIVER names them.
TEST(WindowTest, DriversThatShowNothingAreRefusedUnlessAskedFor) {
    struct Case {
        const char* driver;
        const char* requested;
        bool refused;
    } cases[] = {
        {"x11", nullptr, false},       {"wayland", nullptr, false},    {"offscreen", nullptr, true},
        {"dummy", nullptr, true},      {"offscreen", "x11", true},     {"offscreen", "offscreen", false},
        {"dummy", "dummy", false},     {"dummy", "offscreen", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Window::IsRefusedDriver(c.driver, c.requested), c.refused)
            << c.driver << " with " << (c.requested ? c.requested : "(unset)");
}

TEST(WindowTest, TheDesktopsScaleComesFromGdkThenQtThenTheDpi) {
    struct Case {
        const char* gdk;
        const char* qt;
        float dpi;
        float scale;
    } cases[] = {
        {nullptr, nullptr, 0.0f, 1.0f},   // nothing known
        {nullptr, nullptr, 96.0f, 1.0f},  {nullptr, nullptr, 100.0f, 1.0f},  // a few dots off stays at 1
        {nullptr, nullptr, 192.0f, 2.0f}, {nullptr, nullptr, 144.0f, 1.5f},
        {"2", nullptr, 96.0f, 2.0f},      {"2", "1.5", 288.0f, 2.0f},        // GDK_SCALE first
        {"", "1.5", 96.0f, 1.5f},         {"abc", "1.25", 0.0f, 1.25f},      // a bad GDK_SCALE is passed over
        {"0.5", nullptr, 0.0f, 1.0f},     {"9", nullptr, 0.0f, 4.0f},        // kept within 1 to 4
        {"2x", nullptr, 0.0f, 1.0f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Window::ScaleFor(c.gdk, c.qt, c.dpi), c.scale)
            << (c.gdk ? c.gdk : "-") << " " << (c.qt ? c.qt : "-") << " " << c.dpi;
}

}  // namespace
}  // namespace quorvale
