#pragma once
// Where a frame is drawn. With one sample per pixel, straight into the window's back buffer (its
// own depth buffer included): a copy of the whole frame costs a software renderer as much as a
// third of the drawing. With more samples, or for a window without a depth buffer, into an
// offscreen colour and depth target that is resolved or copied into the window's back buffer.
// Either way the shown image is readable from the back buffer until the buffers are swapped.
#include "platform/render/RgbImage.h"

#include "platform/gl/GlApi.h"

namespace quorvale {

class GlFrameTarget {
public:
    GlFrameTarget() = default;
    ~GlFrameTarget();
    GlFrameTarget(const GlFrameTarget&) = delete;
    GlFrameTarget& operator=(const GlFrameTarget&) = delete;

    // Makes the target this size in pixels, rebuilding its buffers when the size changed. Asks for
    // `samples` per pixel and falls back to one when the driver refuses; `offscreen` draws a frame
    // of one sample offscreen too (the window has no depth buffer). False when no target could be
    // made at all.
    bool Resize(int width, int height, int samples, bool offscreen = false);
    void BindForDrawing() const;
    // Puts the drawn frame in the window's back buffer: resolves a multisampled frame into it.
    void Present();
    // The presented frame as RGB, rows top-down, read from the window's back buffer: call it
    // between Present and the swap. Empty before the first Present.
    RgbImage Read() const;
    // Whether frames are drawn straight into the window, which then holds no picture of its own
    // once its buffers are swapped.
    bool Direct() const { return _drawFbo == 0; }

    int Width() const { return _width; }
    int Height() const { return _height; }
    int Samples() const { return _samples; }

    // Deletes the buffers in the current context; the next Resize builds them again.
    void Release();

private:
    bool Build(int samples);
    GLuint _drawFbo = 0, _drawColor = 0, _drawDepth = 0;
    int _width = 0, _height = 0, _samples = 0;
    bool _built = false;
    bool _offscreen = false;
    bool _presented = false;
};

}  // namespace quorvale
