#pragma once
// Reads back what is on screen. The renderer of a window registers itself; with no window (a
// headless run) there is no current capture. Header only, so game services can use it without
// linking a backend.
#include "platform/render/RgbImage.h"

namespace quorvale {

class ScreenCapture {
public:
    virtual ~ScreenCapture() = default;

    // The last frame drawn in full and presented, at the window's size in pixels; empty before the
    // first frame. A window may keep no picture of its own once its buffers are swapped: read it
    // between presenting and swapping, or ask for a copy of the next frame first.
    virtual RgbImage ReadLastFrame() = 0;
    // Keeps a copy of the next presented frame, which ReadLastFrame then returns.
    virtual void KeepNextFrame() {}

    static ScreenCapture* Current() { return _current; }
    // Registers the capture (or none); a capture being destroyed unregisters itself.
    static void SetCurrent(ScreenCapture* capture) { _current = capture; }

private:
    static inline ScreenCapture* _current = nullptr;
};

}  // namespace quorvale
