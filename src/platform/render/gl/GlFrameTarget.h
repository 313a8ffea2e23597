#pragma once
// Where a frame is drawn: an offscreen, optionally multisampled colour and depth target, resolved
// (when multisampled) into a plain image that is copied to the window. The shown image stays
// readable after the window's buffers are swapped, until the next frame is drawn; that is what
// screen capture reads.
#include "platform/render/RgbImage.h"

#include <epoxy/gl.h>

namespace quorvale {

class GlFrameTarget {
public:
    GlFrameTarget() = default;
    ~GlFrameTarget();
    GlFrameTarget(const GlFrameTarget&) = delete;
    GlFrameTarget& operator=(const GlFrameTarget&) = delete;

    // Makes the target this size in pixels, rebuilding its buffers when the size changed. Asks for
    // `samples` per pixel and falls back to one when the driver refuses. False when no target could
    // be made at all.
    bool Resize(int width, int height, int samples);
    void BindForDrawing() const;
    // Resolves the drawn frame and copies it to the window's framebuffer (0).
    void Present();
    // The last presented frame as RGB, rows top-down; empty before the first Present.
    RgbImage Read() const;

    int Width() const { return _width; }
    int Height() const { return _height; }
    int Samples() const { return _samples; }

private:
    bool Build(int samples);
    void Release();
    // The framebuffer holding the image the window is shown.
    GLuint ShownFbo() const { return _resolveFbo ? _resolveFbo : _drawFbo; }

    GLuint _drawFbo = 0, _drawColor = 0, _drawDepth = 0;
    GLuint _resolveFbo = 0, _resolveColor = 0;
    int _width = 0, _height = 0, _samples = 0;
    bool _presented = false;
};

}  // namespace quorvale
