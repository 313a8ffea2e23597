#include "platform/render/CanvasLayout.h"
#include "platform/window/Window.h"

#include <SDL.h>
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace quorvale
