/*
 * Checks that a linked GL program is written to a binary folder, read back when the same sources
 * are built again, and compiled afresh when its file is unusable. The folder is set through a
 * static call and so shared by every program, which is why the fixture points it at a temporary
 * one and clears it afterwards. The tests build programs, ask FromBinary which way each one came,
 * count the files and read a drawn pixel to see that the program works.
 */
#include "platform/gl/GlProgram.h"

#include "platform/window/Window.h"
#include "support/HiddenWindow.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace quorvale {
namespace {

// A triangle over the whole frame in the colour of a uniform (no #version line: the program adds it).
const char* kVertex = R"(
void main() {
    vec2 corner = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID & 2) * 2 - 1));
    gl_Position = vec4(corner, 0.0, 1.0);
}
)";
const char* kFragment = R"(
uniform vec4 uColor;
out vec4 fragColor;
void main() { fragColor = uColor; }
)";
// Swaps red and blue, so a program wrongly taken from the other source's file shows in the pixel.
const char* kOtherFragment = R"(
uniform vec4 uColor;
out vec4 fragColor;
void main() { fragColor = uColor.bgra; }
)";

std::vector<std::filesystem::path> ProgramFiles(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    std::error_code failure;
    // The error code keeps a folder that cannot be opened from throwing; the list is then empty.
    // The order of the entries is unspecified.
    for (const auto& entry : std::filesystem::directory_iterator(folder, failure)) files.push_back(entry.path());
    return files;
}

// A hidden window whose context the programs are built in, with a binary folder of its own.
class GlProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        WindowOptions options;
        options.width = 64;
        options.height = 64;
        if (!test::OpenHiddenWindow(window, options)) return;
        GLint formats = 0;
        glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
        // A driver may offer no binary formats, and then there is nothing to test. The vertex
        // array is still 0 here, so TearDown skips deleting it.
        if (formats <= 0) GTEST_SKIP() << "the GL driver keeps no programs in binary form";
        // A core profile needs a vertex array bound to draw, even though the shader reads no
        // attributes.
        glGenVertexArrays(1, &vao);
        GlProgram::SetBinaryFolder(folder.Path());
    }
    void TearDown() override {
        GlProgram::SetBinaryFolder({});
        if (vao) glDeleteVertexArrays(1, &vao);
    }

    // The colour the program draws at the frame's centre, given red 0.25, green 0.5, blue 1.
    std::array<int, 3> Draw(GlProgram& program) {
        glViewport(0, 0, 64, 64);
        glBindVertexArray(vao);
        program.Use();
        glUniform4f(program.Uniform("uColor"), 0.25f, 0.5f, 1.0f, 1.0f);
        // Vertices 0, 1 and 2 land at (-1, -1), (3, -1) and (-1, 3), which covers the whole
        // viewport, its centre included.
        glDrawArrays(GL_TRIANGLES, 0, 3);
        unsigned char pixel[4] = {};
        glReadPixels(32, 32, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        return {pixel[0], pixel[1], pixel[2]};
    }

    test::TempDir folder;
    Window window;
    GLuint vao = 0;
};

TEST_F(GlProgramTest, ALinkedProgramIsReadBackOnTheNextBuildAndDrawsTheSame) {
    std::string error;
    GlProgram compiled;
    ASSERT_TRUE(compiled.Build(kVertex, kFragment, error)) << error;
    EXPECT_FALSE(compiled.FromBinary());
    ASSERT_EQ(ProgramFiles(folder.Path()).size(), 1u);
    const auto drawn = Draw(compiled);
    // 0.25 * 255 is 63.75, hence 64, with one step of leeway for rounding.
    EXPECT_NEAR(drawn[0], 64, 1);
    EXPECT_NEAR(drawn[2], 255, 1);

    GlProgram read;
    ASSERT_TRUE(read.Build(kVertex, kFragment, error)) << error;
    EXPECT_TRUE(read.FromBinary());
    EXPECT_EQ(Draw(read), drawn);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // Other sources are another file, never the first one's program.
    GlProgram other;
    ASSERT_TRUE(other.Build(kVertex, kOtherFragment, error)) << error;
    EXPECT_FALSE(other.FromBinary());
    EXPECT_EQ(ProgramFiles(folder.Path()).size(), 2u);
    EXPECT_EQ(Draw(other), (std::array<int, 3>{drawn[2], drawn[1], drawn[0]}));
}

// A way to spoil a stored file: apply edits its bytes in place and name labels a failure.
struct Damage {
    const char* name;
    std::function<void(std::string&)> apply;
};

// A file the driver cannot use is compiled again, with no GL error left behind, and replaced by
// a good one.
TEST_F(GlProgramTest, ADamagedFileIsCompiledAgainAndReplaced) {
    // The offsets 7, 8 and 16 follow the stored file's layout, so they have to change along with
    // it.
    const Damage damages[] = {
        {"cut short", [](std::string& bytes) { bytes.resize(bytes.size() / 2); }},
        {"another layout", [](std::string& bytes) { bytes[7] = '9'; }},
        {"another format", [](std::string& bytes) { bytes[8] ^= 0x5a; }},
        {"garbled program", [](std::string& bytes) { for (std::size_t i = 16; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 31); }},
        {"empty", [](std::string& bytes) { bytes.clear(); }},
    };
    std::string error;
    {
        GlProgram first;
        ASSERT_TRUE(first.Build(kVertex, kFragment, error)) << error;
    }
    // at() throws if the first build stored nothing, which fails the test at once.
    const std::filesystem::path file = ProgramFiles(folder.Path()).at(0);
    std::string good;
    {
        std::ifstream in(file, std::ios::binary);
        good.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    for (const Damage& damage : damages) {
        // Starts from the good bytes each time, so damages do not add up.
        std::string bytes = good;
        damage.apply(bytes);
        // The temporary stream closes at the end of this statement, so the bytes are in the file
        // before Build opens it.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
        GlProgram program;
        ASSERT_TRUE(program.Build(kVertex, kFragment, error)) << damage.name << ": " << error;
        EXPECT_FALSE(program.FromBinary()) << damage.name;
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << damage.name;
        EXPECT_NEAR(Draw(program)[2], 255, 1) << damage.name;
        GlProgram again;
        ASSERT_TRUE(again.Build(kVertex, kFragment, error)) << error;
        // Only a file rewritten by the build before can be read here, which proves the
        // replacement.
        EXPECT_TRUE(again.FromBinary()) << damage.name;
    }
}

TEST_F(GlProgramTest, OnlyTheNewestFilesAreKeptAndNoFolderKeepsNone) {
    // Files of sources long gone, older than anything built now.
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24);
    // Five more than are kept; with the one built below, six old files have to go.
    for (int i = 0; i < GlProgram::kKeptBinaries + 5; ++i) {
        const auto file = folder / ("program-old" + std::to_string(i) + ".bin");
        std::ofstream(file) << "old";
        std::filesystem::last_write_time(file, old);
    }
    std::string error;
    GlProgram program;
    ASSERT_TRUE(program.Build(kVertex, kFragment, error)) << error;
    const auto files = ProgramFiles(folder.Path());
    EXPECT_EQ(files.size(), static_cast<std::size_t>(GlProgram::kKeptBinaries));
    bool newestKept = false;
    // Only the file just built lacks "old" in its name.
    for (const auto& file : files) newestKept |= file.filename().string().find("old") == std::string::npos;
    EXPECT_TRUE(newestKept);

    // An empty path turns storing off, so even the second build of the same sources has to
    // compile, and the file count stays as it was.
    GlProgram::SetBinaryFolder({});
    GlProgram plain, again;
    ASSERT_TRUE(plain.Build(kVertex, kOtherFragment, error)) << error;
    ASSERT_TRUE(again.Build(kVertex, kOtherFragment, error)) << error;
    EXPECT_FALSE(again.FromBinary());
    EXPECT_EQ(ProgramFiles(folder.Path()).size(), static_cast<std::size_t>(GlProgram::kKeptBinaries));
}

}  // namespace
}  // namespace quorvale
