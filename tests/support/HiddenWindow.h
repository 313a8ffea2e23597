#pragma once
// A hidden window for tests that draw, with its GL context: skipped where there is no display.
#include "platform/window/Window.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvale::test {

namespace detail {
inline void SkipWithoutDisplay(const std::string& why) { GTEST_SKIP() << why; }
}  // namespace detail

// Opens `window` hidden with `options`. Where there is no display the test is marked skipped, and a
// window that does not open fails it; either way the answer is false and the caller returns.
inline bool OpenHiddenWindow(Window& window, WindowOptions options = {}) {
    if (const auto why = Window::CheckDisplay()) {
        detail::SkipWithoutDisplay(*why);
        return false;
    }
    options.hidden = true;
    std::string error;
    if (window.Open(options, error)) return true;
    ADD_FAILURE() << error;
    return false;
}

}  // namespace quorvale::test
