/*
 * Checks how AssetLoader::Load joins a resource path and an extension below a root folder, and
 * which requests it turns down. The root is state shared through static calls, so each test points
 * it at a fresh temporary folder with ScopedRoot, prepares its files and then loads. Load returns
 * an empty optional for a missing file and for a refused one alike, so the log tells them apart:
 * silence for missing, one error line for refused. That is why LogCapture starts after the files
 * are in place.
 */
#include "platform/assets/AssetLoader.h"

#include "platform/log/Log.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace quorvale {
namespace {

namespace fs = std::filesystem;

// Points the loader at a folder for one test and puts the previous root back afterwards.
class ScopedRoot {
public:
    // The initializer reads the old root before the body replaces it; the other way round the
    // destructor would restore the test's own folder.
    explicit ScopedRoot(fs::path root) : _previous(AssetLoader::Root()) { AssetLoader::SetRoot(std::move(root)); }
    ~ScopedRoot() { AssetLoader::SetRoot(_previous); }

private:
    fs::path _previous;
};

// Binary mode keeps "\r\n" and NUL bytes exactly as given. The stream is a temporary, so it is
// flushed and closed before the function returns and a following Load sees the whole file.
void WriteFile(const fs::path& file, std::string_view bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TEST(AssetLoaderTest, LoadsTheBytesOfResourcePathPlusExtensionUnderTheRoot) {
    test::TempDir dir;
    ScopedRoot root(dir.Path());
    // The length is explicit because the text holds a NUL: 9 bytes before it, the NUL itself,
    // "tail" and 0xff make 15. Without it the string would end after 9 bytes.
    const std::string bytes("{\"a\":\r\n1}\0tail\xff", 15);
    WriteFile(dir / "Data" / "Stage_7.json", bytes);
    WriteFile(dir / "Data" / "Stage_7", "without the extension");

    LogCapture capture;
    const auto asset = AssetLoader::Load("Data/Stage_7", ".json");
    ASSERT_TRUE(asset.has_value());
    EXPECT_EQ(asset->bytes, bytes);
    EXPECT_EQ(asset->file, dir / "Data" / "Stage_7.json");
    EXPECT_TRUE(capture.Lines().empty());
}

TEST(AssetLoaderTest, NamesThatOnlyLookOddStayInsideTheRootAndLoad) {
    test::TempDir dir;
    ScopedRoot root(dir.Path());
    WriteFile(dir / "Data" / "..x.json", "dots");
    WriteFile(dir / "Data" / "Stage_1.json", "one");

    LogCapture capture;
    EXPECT_EQ(AssetLoader::Load("Data/..x", ".json").value().bytes, "dots");
    EXPECT_EQ(AssetLoader::Load("./Data/Stage_1", ".json").value().bytes, "one");
    EXPECT_TRUE(capture.Lines().empty());
}

TEST(AssetLoaderTest, AMissingFileIsNothingAndLogsNothing) {
    test::TempDir dir;
    ScopedRoot root(dir.Path());
    // "Plain/Stage_1" makes the lookup pass through a regular file, which the system reports
    // differently from a name that does not exist; both must count as missing.
    WriteFile(dir / "Plain", "a file where a folder is expected");

    LogCapture capture;
    for (const char* missing : {"Data/Stage_9", "Nowhere/Stage_1", "Plain/Stage_1"}) {
        EXPECT_FALSE(AssetLoader::Load(missing, ".json").has_value()) << missing;
    }
    EXPECT_TRUE(capture.Lines().empty());
}

TEST(AssetLoaderTest, RefusesResourcePathsThatCouldLeaveTheRoot) {
    test::TempDir dir;
    // The root sits one level down, so "../secret" plus ".json" would land on a real file in dir.
    const fs::path assets = dir / "assets";
    fs::create_directories(assets / "Data");
    ScopedRoot root(assets);
    // Files that the refused paths would reach if they were followed.
    WriteFile(dir / "secret.json", "outside");
    WriteFile(dir / "absolute.json", "outside");
    WriteFile(assets / "Data" / "Stage_1.json", "inside");

    struct Case {
        std::string path;
        std::string why;
    };
    // "Data/.." shows that the resource path is judged before the extension is added: joined, its
    // last part would be "...json", an ordinary name. The NUL case needs its length of 17, 12
    // bytes before the NUL and 4 after it.
    const Case cases[] = {
        {"", "empty"},
        {(dir / "absolute").string(), "absolute"},
        {"../secret", "'..' component"},
        {"Data/../../secret", "'..' component"},
        {"Data/..", "'..' component"},
        {std::string("Data/Stage_1\0.txt", 17), "control character"},
        {"Data/Stage_1\n", "control character"},
    };
    for (const Case& c : cases) {
        LogCapture capture;
        EXPECT_FALSE(AssetLoader::Load(c.path, ".json").has_value()) << c.path;
        EXPECT_EQ(capture.Lines().size(), 1u) << c.path;
        EXPECT_EQ(capture.Count(LogLevel::Error, "refused: it"), 1) << c.path;
        EXPECT_EQ(capture.Count(LogLevel::Error, c.why), 1) << c.path;
    }
}

TEST(AssetLoaderTest, RefusesAFileOverTheSizeCapWithOneErrorLine) {
    test::TempDir dir;
    ScopedRoot root(dir.Path());
    WriteFile(dir / "Data" / "AtCap.json", "");
    WriteFile(dir / "Data" / "OverCap.json", "");
    // Growing an empty file to the wanted size avoids building the content in memory. The cap is
    // inclusive: MAX_BYTES loads, one byte more does not.
    fs::resize_file(dir / "Data" / "AtCap.json", AssetLoader::MAX_BYTES);
    fs::resize_file(dir / "Data" / "OverCap.json", AssetLoader::MAX_BYTES + 1);

    LogCapture capture;
    const auto atCap = AssetLoader::Load("Data/AtCap", ".json");
    ASSERT_TRUE(atCap.has_value());
    EXPECT_EQ(atCap->bytes.size(), AssetLoader::MAX_BYTES);
    EXPECT_TRUE(capture.Lines().empty());

    EXPECT_FALSE(AssetLoader::Load("Data/OverCap", ".json").has_value());
    EXPECT_EQ(capture.Lines().size(), 1u);
    EXPECT_EQ(capture.Count(LogLevel::Error, (dir / "Data" / "OverCap.json").string() + ": larger than"), 1);
}

TEST(AssetLoaderTest, AFolderInPlaceOfTheFileIsAnErrorNotMissing) {
    test::TempDir dir;
    ScopedRoot root(dir.Path());
    fs::create_directories(dir / "Data" / "Stage_5.json");

    LogCapture capture;
    EXPECT_FALSE(AssetLoader::Load("Data/Stage_5", ".json").has_value());
    EXPECT_EQ(capture.Lines().size(), 1u);
    EXPECT_EQ(capture.Count(LogLevel::Error, "Stage_5.json: not a regular file"), 1);
}

}  // namespace
}  // namespace quorvale
