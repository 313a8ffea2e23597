#pragma once
// A linked GL shader program with its uniform locations looked up once by name.
#include "platform/gl/GlApi.h"

#include <string>
#include <unordered_map>

namespace quorvale {

class GlProgram {
public:
    GlProgram() = default;
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    // Compiles and links sources that have no #version line: kShaderPrelude goes first. On
    // failure error holds the compiler's log.
    bool Build(const char* vertexSource, const char* fragmentSource, std::string& error);
    void Use() const { glUseProgram(_program); }
    GLuint Id() const { return _program; }
    // The location of a uniform, -1 when the program has none of that name (GL ignores -1).
    GLint Uniform(const char* name);
    // Deletes the program in the current context; Build makes a new one.
    void Release();

private:
    GLuint _program = 0;
    std::unordered_map<std::string, GLint> _uniforms;
};

}  // namespace quorvale
