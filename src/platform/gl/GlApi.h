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

}  // namespace quorvale
