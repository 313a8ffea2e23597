#include "platform/gl/GlFrameTarget.h"

#include <algorithm>
#include <cstring>

namespace quorvale {

GlFrameTarget::~GlFrameTarget() { Release(); }

void GlFrameTarget::Release() {
    if (_drawFbo) glDeleteFramebuffers(1, &_drawFbo);
    const GLuint buffers[] = {_drawColor, _drawDepth};
    glDeleteRenderbuffers(2, buffers);
    _drawFbo = _drawColor = _drawDepth = 0;
    _built = false;
    _presented = false;
}

bool GlFrameTarget::Resize(int width, int height, int samples, bool offscreen) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (_built && width == _width && height == _height && offscreen == _offscreen) return true;
    _width = width;
    _height = height;
    _offscreen = offscreen;
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    samples = std::min(samples, static_cast<int>(maxSamples));
    if (samples > 1 && Build(samples)) return true;
    if (offscreen) return Build(0);
    Release();
    _samples = 0;
    _built = true;
    return true;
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
    }
    _presented = true;
}

RgbImage GlFrameTarget::Read() const {
    RgbImage image;
    if (!_presented) return image;
    image.width = _width;
    image.height = _height;
    const std::size_t row = static_cast<std::size_t>(_width) * 3;
    std::vector<std::uint8_t> bottomUp(row * static_cast<std::size_t>(_height));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, _width, _height, GL_RGB, GL_UNSIGNED_BYTE, bottomUp.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // GL reads rows from the bottom; images are kept top-down.
    image.pixels.resize(bottomUp.size());
    for (int y = 0; y < _height; ++y)
        std::memcpy(image.pixels.data() + static_cast<std::size_t>(y) * row,
                    bottomUp.data() + static_cast<std::size_t>(_height - 1 - y) * row, row);
    return image;
}

}  // namespace quorvale
