#pragma once
// The GL entry points: OpenGL 3.3 core through libepoxy on the desktop, OpenGL ES 3.0 (WebGL 2)
// in the browser. The renderer uses only what both have.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

namespace quorvale {

// What every shader starts with in place of its "#version 330 core" line: that line on the
// desktop, the ES version and default precisions in the browser.
#ifdef __EMSCRIPTEN__
inline constexpr const char* kShaderPrelude = "#version 300 es\nprecision highp float;\nprecision highp int;\n";
#else
inline constexpr const char* kShaderPrelude = "#version 330 core\n";
#endif

// Binds the texture to GL_TEXTURE_2D (made first while it is 0), filtered linearly and clamped at
// its edges, ready for an upload of rows aligned to 4 bytes: how every picture, text and image is kept.
inline void BindPictureTexture(GLuint& texture) {
    if (!texture) glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

}  // namespace quorvale
