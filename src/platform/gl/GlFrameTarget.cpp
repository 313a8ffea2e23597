#include "platform/gl/GlFrameTarget.h"

#include "platform/log/Log.h"

#include <SDL.h>
#ifndef __EMSCRIPTEN__
#include <epoxy/egl.h>
#include <epoxy/glx.h>
#endif

#include <algorithm>
#include <cstring>
#include <string_view>

namespace quorvale {

namespace {

// Rows of the frame the probe reads, spread over its height.
constexpr int kProbeRows = 9;
// Frames the probe waits for two different pictures before it gives up on the window's buffer.
constexpr int kProbeFrames = 120;

}  // namespace

GlFrameTarget::~GlFrameTarget() { Release(); }

void GlFrameTarget::Release() {
    if (_drawFbo) glDeleteFramebuffers(1, &_drawFbo);
    const GLuint buffers[] = {_drawColor, _drawDepth};
    glDeleteRenderbuffers(2, buffers);
    _drawFbo = _drawColor = _drawDepth = 0;
    _built = false;
    _presented = false;
    _keeping = Keeping::Unknown;
    _holdsFrame = false;
    _drawnSincePresent = false;
    _probeLast.clear();
    _probeBefore.clear();
    _probeFrames = 0;
}

bool GlFrameTarget::Resize(int width, int height, int samples, bool offscreen) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    // A window's buffer found not to keep its picture is not drawn into again.
    const bool fellBack = _built && Direct() == false && _samples <= 1 && !_offscreen;
    if (_built && width == _width && height == _height && offscreen == _offscreen) return true;
    _width = width;
    _height = height;
    _offscreen = offscreen;
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    samples = std::min(samples, static_cast<int>(maxSamples));
    if (samples > 1 && Build(samples)) return true;
    if (offscreen || fellBack) {
        const bool built = Build(0);
        _offscreen = offscreen;
        return built;
    }
    // Straight into the window: what its buffer keeps is probed again unless its driver says.
    const Keeping kept = _keeping;
    Release();
    _samples = 0;
    _built = true;
    _keeping = ToldAge() >= 0 ? Keeping::Told : kept == Keeping::Kept ? Keeping::Kept : Keeping::Unknown;
    return true;
}

int GlFrameTarget::ToldAge() const {
#ifdef __EMSCRIPTEN__
    // A page's canvas is cleared after each frame it shows: every frame is drawn whole.
    return 0;
#else
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string_view video = driver ? driver : "";
    if (video == "x11" && !SDL_GetHintBoolean("SDL_VIDEO_X11_FORCE_EGL", SDL_FALSE)) {
        Display* display = glXGetCurrentDisplay();
        const GLXDrawable drawable = glXGetCurrentDrawable();
        if (!display || !drawable || !epoxy_has_glx_extension(display, DefaultScreen(display), "GLX_EXT_buffer_age"))
            return -1;
        unsigned int age = 0;
        glXQueryDrawable(display, drawable, GLX_BACK_BUFFER_AGE_EXT, &age);
        return static_cast<int>(age);
    }
    if (video == "wayland" || video == "x11") {
        const EGLDisplay display = eglGetCurrentDisplay();
        const EGLSurface surface = eglGetCurrentSurface(EGL_DRAW);
        if (display == EGL_NO_DISPLAY || surface == EGL_NO_SURFACE || !epoxy_has_egl_extension(display, "EGL_EXT_buffer_age"))
            return -1;
        EGLint age = 0;
        if (!eglQuerySurface(display, surface, EGL_BUFFER_AGE_EXT, &age)) return -1;
        return static_cast<int>(age);
    }
    return -1;
#endif
}

std::vector<std::uint8_t> GlFrameTarget::SampleRows() const {
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(_width) * 4 * kProbeRows);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    for (int row = 0; row < kProbeRows; ++row) {
        const int y = std::min(_height - 1, (2 * row + 1) * _height / (2 * kProbeRows));
        glReadPixels(0, y, _width, 1, GL_RGBA, GL_UNSIGNED_BYTE, rows.data() + static_cast<std::size_t>(row) * _width * 4);
    }
    return rows;
}

int GlFrameTarget::Age() {
    if (_drawFbo) {
        const int age = _holdsFrame ? 1 : 0;
        _holdsFrame = true;
        return age;
    }
    // Drawn again with no swap between: the buffer holds the frame drawn last.
    if (_drawnSincePresent) return 1;
    _drawnSincePresent = true;
    switch (_keeping) {
        case Keeping::Told: return std::max(ToldAge(), 0);
        case Keeping::Kept: return 1;
        case Keeping::Offscreen: return 0;
        case Keeping::Unknown: break;
    }
    // The last two frames differed where the probe looks: after the swap, the buffer shows the
    // last one (it keeps its picture) or something else (it does not, or swaps between buffers).
    bool decided = false, keeps = false;
    if (_distrusted) {
        decided = true;
    } else if (!_probeLast.empty() && !_probeBefore.empty() && _probeLast != _probeBefore) {
        decided = true;
        keeps = SampleRows() == _probeLast;
    } else if (++_probeFrames > kProbeFrames) {
        decided = true;
    }
    if (!decided) return 0;
    _probeLast.clear();
    _probeBefore.clear();
    if (keeps) {
        Log::Info("Frames are drawn over the last one, which the window's buffer keeps");
        _keeping = Keeping::Kept;
        return 1;
    }
    Log::Info("The window's buffer does not keep its picture: frames are drawn offscreen and copied in");
    Build(0);
    _drawnSincePresent = false;
    _holdsFrame = true;
    return 0;
}

bool GlFrameTarget::Build(int samples) {
    Release();
    _samples = samples;
    auto storage = [&](GLuint buffer, GLenum format) {
        glBindRenderbuffer(GL_RENDERBUFFER, buffer);
        if (samples > 1)
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, _width, _height);
        else
            glRenderbufferStorage(GL_RENDERBUFFER, format, _width, _height);
    };
    glGenFramebuffers(1, &_drawFbo);
    glGenRenderbuffers(1, &_drawColor);
    glGenRenderbuffers(1, &_drawDepth);
#ifdef __EMSCRIPTEN__
    // WebGL resolves samples into the page's canvas only when the formats match, and the canvas
    // has no alpha channel.
    storage(_drawColor, GL_RGB8);
#else
    storage(_drawColor, GL_RGBA8);
#endif
    storage(_drawDepth, GL_DEPTH_COMPONENT24);
    glBindFramebuffer(GL_FRAMEBUFFER, _drawFbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, _drawColor);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, _drawDepth);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    if (!complete) {
        Release();
        return false;
    }
    _built = true;
    _keeping = Keeping::Offscreen;
    return true;
}

void GlFrameTarget::BindForDrawing() const {
    glBindFramebuffer(GL_FRAMEBUFFER, _drawFbo);
    glViewport(0, 0, _width, _height);
}

void GlFrameTarget::Present() {
    if (_drawFbo) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, _drawFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, _width, _height, 0, 0, _width, _height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    } else if (_keeping == Keeping::Unknown && _drawnSincePresent) {
        _probeBefore = std::move(_probeLast);
        _probeLast = SampleRows();
    }
    _drawnSincePresent = false;
    _presented = true;
}

RgbImage GlFrameTarget::Read() const {
    if (!_presented) return {};
#ifdef __EMSCRIPTEN__
    // The browser clears a page's canvas once it has shown it: the frame is read from the buffer
    // it was drawn in, its samples resolved into a buffer of its own first.
    if (_drawFbo && _samples > 1) {
        GLuint fbo = 0, color = 0;
        glGenFramebuffers(1, &fbo);
        glGenRenderbuffers(1, &color);
        glBindRenderbuffer(GL_RENDERBUFFER, color);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGB8, _width, _height);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
        glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, _drawFbo);
        glBlitFramebuffer(0, 0, _width, _height, 0, 0, _width, _height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        RgbImage image = ReadFrom(fbo);
        glDeleteFramebuffers(1, &fbo);
        glDeleteRenderbuffers(1, &color);
        return image;
    }
    if (_drawFbo) return ReadFrom(_drawFbo);
#endif
    return ReadFrom(0);
}

RgbImage GlFrameTarget::ReadDrawn() const {
    if (_samples > 1) return {};
    return ReadFrom(_drawFbo);
}

RgbImage GlFrameTarget::ReadFrom(GLuint framebuffer) const {
    RgbImage image;
    image.width = _width;
    image.height = _height;
    const std::size_t row = static_cast<std::size_t>(_width) * 3;
    // RGBA: the one format GL ES (and so WebGL) always reads; the alpha is dropped below.
    const std::size_t readRow = static_cast<std::size_t>(_width) * 4;
    std::vector<std::uint8_t> bottomUp(readRow * static_cast<std::size_t>(_height));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glReadBuffer(framebuffer ? GL_COLOR_ATTACHMENT0 : GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, _width, _height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // GL reads rows from the bottom; images are kept top-down.
    image.pixels.resize(row * static_cast<std::size_t>(_height));
    for (int y = 0; y < _height; ++y) {
        const std::uint8_t* from = bottomUp.data() + static_cast<std::size_t>(_height - 1 - y) * readRow;
        std::uint8_t* to = image.pixels.data() + static_cast<std::size_t>(y) * row;
        for (int x = 0; x < _width; ++x, from += 4, to += 3) {
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
        }
    }
    return image;
}

}  // namespace quorvale
