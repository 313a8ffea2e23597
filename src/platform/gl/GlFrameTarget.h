#pragma once
// Where a frame is drawn. With one sample per pixel, straight into the window's back buffer (its
// own depth buffer included) while that buffer is known to keep its picture between frames:
// the driver tells its age (buffer age), or a probe over the first frames finds it showing what
// was drawn last. A buffer that neither tells nor keeps its picture, more samples, or a window
// without a depth buffer: into an offscreen colour and depth target, which always keeps the last
// frame, resolved or copied into the window's back buffer. Either way the shown image is readable
// from the back buffer until the buffers are swapped.
#include "platform/render/RgbImage.h"

#include "platform/gl/GlApi.h"

#include <cstdint>
#include <vector>

namespace quorvale {

class GlFrameTarget {
public:
    // How a frame finds the picture it draws over.
    enum class Keeping {
        Unknown,    // probing: every frame is drawn whole
        Told,       // the window's buffer says its age
        Kept,       // the window's buffer was found to keep the last frame
        Offscreen,  // an offscreen target holds it
    };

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
    // How many frames ago the picture in the buffer about to be drawn was drawn: 1 for the last
    // one, 0 when unknown (the frame is then drawn whole). Call once a frame, before drawing.
    int Age();
    // Puts the drawn frame in the window's back buffer: resolves a multisampled frame into it.
    void Present();
    // The presented frame as RGB, rows top-down, read from the window's back buffer: call it
    // between Present and the swap (in the browser, any time before the next frame is drawn: it
    // is read from the frame's own buffer). Empty before the first Present.
    RgbImage Read() const;
    // The frame as drawn so far, before Present; empty for a multisampled one.
    RgbImage ReadDrawn() const;
    // Whether frames are drawn straight into the window, which then holds no picture of its own
    // once its buffers are swapped.
    bool Direct() const { return _drawFbo == 0; }
    Keeping HowKept() const { return _keeping; }
    // Takes the window's back buffer as one that does not keep its picture (for tests of the
    // offscreen way on drivers that keep it).
    void DistrustWindow() { _distrusted = true; }

    int Width() const { return _width; }
    int Height() const { return _height; }
    int Samples() const { return _samples; }

    // Deletes the buffers in the current context; the next Resize builds them again.
    void Release();

private:
    bool Build(int samples);
    RgbImage ReadFrom(GLuint framebuffer) const;
    // The rows of the window's back buffer the probe compares.
    std::vector<std::uint8_t> SampleRows() const;
    // The buffer age the window's driver reports, or -1 when it reports none.
    int ToldAge() const;
    GLuint _drawFbo = 0, _drawColor = 0, _drawDepth = 0;
    int _width = 0, _height = 0, _samples = 0;
    bool _built = false;
    bool _offscreen = false;
    bool _presented = false;
    Keeping _keeping = Keeping::Unknown;
    bool _distrusted = false;
    // Whether the offscreen target holds a frame; whether a frame was drawn since the last Present.
    bool _holdsFrame = false;
    bool _drawnSincePresent = false;
    // The probe: rows of the last two frames presented, as drawn, and how many it has looked at.
    std::vector<std::uint8_t> _probeLast, _probeBefore;
    int _probeFrames = 0;
};

}  // namespace quorvale
