/*
 * Owns the GL framebuffers a frame is drawn into, then copied to the window from. Resize comes
 * first and builds them, BindForDrawing directs drawing at them, and Present resolves if needed
 * and copies the result out. Read then takes pixels from the same image Present showed. A
 * framebuffer name of 0 means it does not exist, which is how the methods tell a plain target from
 * a multisampled one. Every call, the destructor included, needs the GL context current.
 */
#include "platform/render/gl/GlFrameTarget.h"

#include <algorithm>
#include <cstring>

namespace quorvale {

GlFrameTarget::~GlFrameTarget() { Release(); }

void GlFrameTarget::Release() {
    const GLuint fbos[] = {_drawFbo, _resolveFbo};
    const GLuint buffers[] = {_drawColor, _drawDepth, _resolveColor};
    // GL ignores the name 0 when deleting, so this also works on a target that is half built or
    // was never built.
    glDeleteFramebuffers(2, fbos);
    glDeleteRenderbuffers(3, buffers);
    _drawFbo = _resolveFbo = _drawColor = _drawDepth = _resolveColor = 0;
    _presented = false;
}

bool GlFrameTarget::Resize(int width, int height, int samples) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    // A failed build leaves _drawFbo at 0, so the next call tries again even at an unchanged size.
    if (_drawFbo && width == _width && height == _height) return true;
    _width = width;
    _height = height;
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // Asking for 8 where the driver allows 4 builds with 4; a limit of 1 goes straight to the
    // plain target.
    samples = std::min(samples, static_cast<int>(maxSamples));
    if (samples > 1 && Build(samples)) return true;
    return Build(0);
}

bool GlFrameTarget::Build(int samples) {
    Release();
    _samples = samples;
    auto storage = [&](GLuint buffer, GLenum format, int count) {
        glBindRenderbuffer(GL_RENDERBUFFER, buffer);
        if (count > 1)
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, count, format, _width, _height);
        else
            glRenderbufferStorage(GL_RENDERBUFFER, format, _width, _height);
    };
    glGenFramebuffers(1, &_drawFbo);
    glGenRenderbuffers(1, &_drawColor);
    glGenRenderbuffers(1, &_drawDepth);
    storage(_drawColor, GL_RGBA8, samples);
    // Depth must have the same sample count as colour, or the framebuffer is incomplete.
    storage(_drawDepth, GL_DEPTH_COMPONENT24, samples);
    glBindFramebuffer(GL_FRAMEBUFFER, _drawFbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, _drawColor);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, _drawDepth);
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;

    // A multisampled image is resolved into a plain one before it goes to the window; a plain one
    // goes straight from where it was drawn.
    if (samples > 1) {
        glGenFramebuffers(1, &_resolveFbo);
        glGenRenderbuffers(1, &_resolveColor);
        storage(_resolveColor, GL_RGBA8, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, _resolveFbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, _resolveColor);
        complete = complete && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    if (!complete) Release();
    return complete;
}

void GlFrameTarget::BindForDrawing() const {
    glBindFramebuffer(GL_FRAMEBUFFER, _drawFbo);
    glViewport(0, 0, _width, _height);
}

void GlFrameTarget::Present() {
    if (_resolveFbo) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, _drawFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, _resolveFbo);
        // A blit that resolves samples cannot scale, so both images share one size.
        glBlitFramebuffer(0, 0, _width, _height, 0, 0, _width, _height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, ShownFbo());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, _width, _height, 0, 0, _width, _height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Holds until Release clears it, so after a rebuild Read returns an empty image until the next
    // Present.
    _presented = true;
}

RgbImage GlFrameTarget::Read() const {
    RgbImage image;
    if (!_presented) return image;
    image.width = _width;
    image.height = _height;
    const std::size_t row = static_cast<std::size_t>(_width) * 3;
    std::vector<std::uint8_t> bottomUp(row * static_cast<std::size_t>(_height));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, ShownFbo());
    // By default GL pads each row to a multiple of 4 bytes: a width of 5 gives 15 bytes, padded to
    // 16, which would not match the tightly packed buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, _width, _height, GL_RGB, GL_UNSIGNED_BYTE, bottomUp.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // GL reads rows from the bottom; images are kept top-down.
    image.pixels.resize(bottomUp.size());
    // With a height of 3, row 0 is copied from row 2, row 1 from itself and row 2 from row 0.
    for (int y = 0; y < _height; ++y)
        std::memcpy(image.pixels.data() + static_cast<std::size_t>(y) * row,
                    bottomUp.data() + static_cast<std::size_t>(_height - 1 - y) * row, row);
    return image;
}

}  // namespace quorvale
