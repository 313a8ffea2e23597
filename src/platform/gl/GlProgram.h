#pragma once
// A linked GL shader program with its uniform locations looked up once by name.
#include "platform/gl/GlApi.h"

#include <filesystem>
#include <string>
#include <unordered_map>

namespace quorvale {

class GlProgram {
public:
    GlProgram() = default;
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    // Where linked programs are kept between runs, in the driver's own binary form, one file per
    // driver and pair of sources; empty keeps none. A program read back from there is neither
    // compiled nor linked again, so the GL compiler is not even set up. Process-wide, as the
    // driver is.
    static void SetBinaryFolder(std::filesystem::path folder);
    // Program files kept in that folder: the newest, so sources that changed do not pile up.
    static constexpr int kKeptBinaries = 32;

    // Compiles and links sources that have no #version line (kShaderPrelude goes first), or reads
    // the program back from the binary folder; on failure error holds the compiler's log.
    bool Build(const char* vertexSource, const char* fragmentSource, std::string& error);
    // Whether the last Build read the program from the binary folder.
    bool FromBinary() const { return _fromBinary; }
    void Use() const { glUseProgram(_program); }
    GLuint Id() const { return _program; }
    // The location of a uniform, -1 when the program has none of that name (GL ignores -1).
    GLint Uniform(const char* name);
    // Deletes the program in the current context; Build makes a new one.
    void Release();

private:
    GLuint _program = 0;
    bool _fromBinary = false;
    std::unordered_map<std::string, GLint> _uniforms;
};

}  // namespace quorvale
