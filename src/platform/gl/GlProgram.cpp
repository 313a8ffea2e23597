/*
 * Turns a pair of GLSL sources into a linked program, reading it from a stored driver binary when
 * one fits and compiling it otherwise. Build gets a file name from BinaryFile, tries LoadBinary on
 * it, and on a miss compiles, links and hands the result to SaveBinary, which also prunes old
 * files. Trouble with the stored files is never reported; it only costs a compile. The folder is
 * one path for the process, so it has to be set before the first Build that should use it.
 */
#include "platform/gl/GlProgram.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

namespace quorvale {

namespace {

// Read by BinaryFile and written by SetBinaryFolder with no lock between them, so the folder must
// not change while another thread builds a program.
std::filesystem::path s_binaryFolder;

// What a program file starts with; the digit changes with the file's layout.
constexpr char kBinaryMagic[8] = {'Q', 'V', 'P', 'R', 'O', 'G', 'B', '1'};
// A program file larger than this is not one of ours.
constexpr std::uint32_t kLargestBinary = 16u << 20;

// Returns a shader the caller must delete, or 0 with the driver's log in error, prefixed by the
// stage; the failed shader is already deleted then.
GLuint Compile(GLenum stage, const char* source, std::string& error) {
    const GLuint shader = glCreateShader(stage);
    // The sources are written once for both GL dialects; the prelude names the one in use.
    const char* parts[2] = {kShaderPrelude, source};
    glShaderSource(shader, 2, parts, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return shader;
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // The reported length counts the terminator. At least one zero byte is kept, so log.data() is
    // a valid empty string when the driver has no log.
    std::vector<char> log(static_cast<std::size_t>(length > 1 ? length : 1), '\0');
    glGetShaderInfoLog(shader, length, nullptr, log.data());
    error = std::string(stage == GL_VERTEX_SHADER ? "vertex shader: " : "fragment shader: ") + log.data();
    glDeleteShader(shader);
    return 0;
}

// FNV-1a, carried on from the given hash so that several texts chain into one value. A null text
// counts as empty, which covers a glGetString that returns null.
std::uint64_t Fnv(std::uint64_t hash, const char* text) {
    // The length first, so that "ab" + "c" and "a" + "bc" differ.
    const std::size_t size = text ? std::strlen(text) : 0;
    // The low byte of the length goes first: for "abc" that is 3, then zeros.
    for (std::size_t i = 0; i < sizeof size; ++i) hash = (hash ^ ((size >> (8 * i)) & 0xff)) * 0x100000001b3ULL;
    for (std::size_t i = 0; i < size; ++i) hash = (hash ^ static_cast<unsigned char>(text[i])) * 0x100000001b3ULL;
    return hash;
}

// The program's file in the binary folder: the driver's names and version and both sources,
// hashed. Empty when no folder is set or the driver keeps no programs in binary form.
std::filesystem::path BinaryFile(const char* vertexSource, const char* fragmentSource) {
    if (s_binaryFolder.empty()) return {};
    GLint formats = 0;
    glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
    if (formats <= 0) return {};
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    // The magic has no terminator, so its size is given. Being part of the hash, a new layout
    // digit changes the file names as well as the header check.
    hash = Fnv(hash, std::string(kBinaryMagic, sizeof kBinaryMagic).c_str());
    for (const GLenum name : {GL_VENDOR, GL_RENDERER, GL_VERSION})
        hash = Fnv(hash, reinterpret_cast<const char*>(glGetString(name)));
    hash = Fnv(Fnv(Fnv(hash, kShaderPrelude), vertexSource), fragmentSource);
    // Sixteen hex digits and the terminator.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return s_binaryFolder / ("program-" + std::string(text) + ".bin");
}

// A program made from the file, or 0 when there is none or the driver refuses it (another
// driver build, a damaged file).
GLuint LoadBinary(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return 0;
    char magic[sizeof kBinaryMagic];
    std::uint32_t format = 0, length = 0;
    // The 16-byte header (magic 8, format 4, length 4) is checked before anything is allocated, so
    // a damaged length cannot ask for more than kLargestBinary, 16 MiB.
    if (!in.read(magic, sizeof magic) || std::memcmp(magic, kBinaryMagic, sizeof magic) != 0 ||
        !in.read(reinterpret_cast<char*>(&format), sizeof format) ||
        !in.read(reinterpret_cast<char*>(&length), sizeof length) || length == 0 || length > kLargestBinary)
        return 0;
    std::vector<char> bytes(length);
    // The file must end exactly after the program: a short read and a leftover byte both refuse
    // it.
    if (!in.read(bytes.data(), static_cast<std::streamsize>(length)) || in.peek() != std::char_traits<char>::eof())
        return 0;
    const GLuint program = glCreateProgram();
    glProgramBinary(program, format, bytes.data(), static_cast<GLsizei>(length));
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok == GL_TRUE) return program;
    // A format this driver does not know is an error GL keeps until asked; it is not the caller's.
    while (glGetError() != GL_NO_ERROR) {
    }
    glDeleteProgram(program);
    return 0;
}

// Expects a linked program. Each failure just returns, and the next run compiles again.
void SaveBinary(GLuint program, const std::filesystem::path& file) {
    GLint length = 0;
    glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &length);
    if (length <= 0 || static_cast<std::uint32_t>(length) > kLargestBinary) return;
    std::vector<char> bytes(static_cast<std::size_t>(length));
    GLenum format = 0;
    GLsizei written = 0;
    glGetProgramBinary(program, length, &written, &format, bytes.data());
    if (written <= 0) return;
    std::error_code failure;
    std::filesystem::create_directories(file.parent_path(), failure);
    // Written aside and renamed into place, so a game starting meanwhile never reads half a file.
    const std::filesystem::path partial = file.string() + "." + std::to_string(getpid()) + ".partial";
    {
        // The inner scope closes the file before it is renamed.
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        const auto size = static_cast<std::uint32_t>(written);
        const auto tag = static_cast<std::uint32_t>(format);
        out.write(kBinaryMagic, sizeof kBinaryMagic);
        out.write(reinterpret_cast<const char*>(&tag), sizeof tag);
        out.write(reinterpret_cast<const char*>(&size), sizeof size);
        out.write(bytes.data(), written);
        if (!out) {
            out.close();
            std::filesystem::remove(partial, failure);
            return;
        }
    }
    std::filesystem::rename(partial, file, failure);
    if (failure) {
        std::filesystem::remove(partial, failure);
        return;
    }
    // Partial files end in ".partial", so they are neither counted nor removed here.
    std::vector<std::pair<std::filesystem::file_time_type, std::filesystem::path>> kept;
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path(), failure)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("program-", 0) == 0 && entry.path().extension() == ".bin")
            kept.emplace_back(entry.last_write_time(failure), entry.path());
    }
    // Newest first, so the loop below removes from index 32 on: with 33 files, only the oldest
    // goes.
    std::sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (std::size_t i = GlProgram::kKeptBinaries; i < kept.size(); ++i) std::filesystem::remove(kept[i].second, failure);
}

}  // namespace

void GlProgram::SetBinaryFolder(std::filesystem::path folder) { s_binaryFolder = std::move(folder); }

GlProgram::~GlProgram() { Release(); }

// Cached locations belong to the deleted program, so they go with it. A second call finds 0 and
// deletes nothing.
void GlProgram::Release() {
    if (_program) glDeleteProgram(_program);
    _program = 0;
    _uniforms.clear();
}

// An earlier program survives a compile error, because Release waits until both stages have
// compiled. After a link error there is no program at all.
bool GlProgram::Build(const char* vertexSource, const char* fragmentSource, std::string& error) {
    const std::filesystem::path file = BinaryFile(vertexSource, fragmentSource);
    if (!file.empty()) {
        if (const GLuint loaded = LoadBinary(file)) {
            Release();
            _program = loaded;
            _fromBinary = true;
            return true;
        }
    }
    const GLuint vertex = Compile(GL_VERTEX_SHADER, vertexSource, error);
    if (!vertex) return false;
    const GLuint fragment = Compile(GL_FRAGMENT_SHADER, fragmentSource, error);
    if (!fragment) {
        glDeleteShader(vertex);
        return false;
    }
    Release();
    _fromBinary = false;
    _program = glCreateProgram();
    // The hint takes effect at the next link, so it has to come before glLinkProgram.
    if (!file.empty()) glProgramParameteri(_program, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
    glAttachShader(_program, vertex);
    glAttachShader(_program, fragment);
    glLinkProgram(_program);
    // GL keeps an attached shader alive until its program is deleted, so these calls only give up
    // our own hold, whether or not the link worked.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(_program, GL_LINK_STATUS, &ok);
    if (ok == GL_TRUE) {
        if (!file.empty()) SaveBinary(_program, file);
        return true;
    }
    GLint length = 0;
    glGetProgramiv(_program, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> log(static_cast<std::size_t>(length > 1 ? length : 1), '\0');
    glGetProgramInfoLog(_program, length, nullptr, log.data());
    error = std::string("link: ") + log.data();
    glDeleteProgram(_program);
    _program = 0;
    return false;
}

// A missing name is cached as -1 too, so GL is asked once per name until Release clears the map.
GLint GlProgram::Uniform(const char* name) {
    auto it = _uniforms.find(name);
    if (it == _uniforms.end()) it = _uniforms.emplace(name, glGetUniformLocation(_program, name)).first;
    return it->second;
}

}  // namespace quorvale
