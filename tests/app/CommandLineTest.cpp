/*
 * Checks the command at two levels: ParseTest calls ParseCommandLine in this process over a table
 * of argument lists, while the Binary tests run the built program and look at its exit status, its
 * error output and the files it leaves. In the parser's answer, 0 stands for a request it has
 * fulfilled, 2 for a refused line, and no value for a run that goes on. The Binary tests point the
 * data folder into a TempDir of their own, so that runs share no stored state unless a test wants
 * them to.
 */
#include "app/lib/Application.h"
#include "core/Stage.h"
#include "support/TestName.h"
#include "support/Process.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace quorvale {
namespace {

using test::RunProcess;
using test::TempDir;

// Built from STAGE_COUNT, so the expected message follows when the number of stages changes.
const std::string kStageRange = "stage must be 1 to " + std::to_string(STAGE_COUNT);

// One row of the table. An empty `output` is found in any text, so such a row checks the status
// alone.
struct ParseCase {
    std::vector<std::string> args;
    int status;          // -1: parsed, the run goes on
    std::string output;  // a fragment of what it printed
};

class ParseTest : public ::testing::TestWithParam<ParseCase> {};

// The program's name goes first, as in argv, and the options start fresh for each row. Both
// streams are searched together, so a row does not say whether its text belongs on the output or
// the error stream.
TEST_P(ParseTest, AnswersOrGoesOn) {
    const ParseCase& c = GetParam();
    std::vector<std::string> args{"quorvale"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    AppOptions options;
    std::ostringstream out, err;
    const auto answered = ParseCommandLine(args, options, out, err);
    // No answer becomes -1, the table's mark for a run that goes on.
    EXPECT_EQ(answered.value_or(-1), c.status) << err.str();
    EXPECT_NE((out.str() + err.str()).find(c.output), std::string::npos) << out.str() << err.str();
}

// The stage rows take 0 and STAGE_COUNT + 1, the values just outside the range. The row that gives
// the binary as a script needs a file that surely exists, so that the refusal is about --headless
// and not about a missing file.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, ParseTest,
    ::testing::Values(ParseCase{{"--help"}, 0, "--data-dir"}, ParseCase{{"--version"}, 0, "quorvale "},
                      ParseCase{{"--headless", "--frames", "10"}, -1, ""},
                      ParseCase{{"--frames", "ten"}, 2, "--frames"}, ParseCase{{"--frames", "-3"}, 2, "--frames"},
                      ParseCase{{"--bogus"}, 2, "--bogus"}, ParseCase{{"--data-dir"}, 2, "--data-dir"},
                      ParseCase{{"--headless", "--moves", "RRX"}, 2, "unknown move 'X'"},
                      ParseCase{{"--moves", "R"}, 2, "--headless"},
                      ParseCase{{"--headless", "--stage", "0", "--json"}, 2, kStageRange},
                      ParseCase{{"--stage", std::to_string(STAGE_COUNT + 1)}, 2, kStageRange},
                      ParseCase{{"--headless", "--stage", "-4"}, 2, kStageRange},
                      ParseCase{{"--stage", "two"}, 2, "--stage"},
                      ParseCase{{"--headless", "--eager"}, 2, "go with --moves"},
                      ParseCase{{"--stage", "3"}, -1, ""},
                      ParseCase{{"--headless", "--stage-file", "/nonexistent/x.json", "--json"}, 2, "no such file"},
                      ParseCase{{"--headless", "--moves", "RU", "--frames", "5"}, 2, "--frames"},
                      ParseCase{{"--script", "/nonexistent/moves.txt"}, 2, "no such file"},
                      ParseCase{{"--headless", "--script", QUORVALE_BINARY}, 2, "--headless"},
                      ParseCase{{"--size", "1920x1080"}, -1, ""},
                      ParseCase{{"--size", "1920"}, 2, "WIDTHxHEIGHT"},
                      ParseCase{{"--size", "1920x1080x2"}, 2, "WIDTHxHEIGHT"},
                      ParseCase{{"--size", "100x100"}, 2, "at least"},
                      ParseCase{{"--size", "99999x800"}, 2, "at most"},
                      ParseCase{{"--headless", "--size", "800x900"}, 2, "--headless"},
                      ParseCase{{"--edit"}, -1, ""}, ParseCase{{"--edit", "--headless"}, 2, "--edit"},
                      ParseCase{{"--edit", "/nonexistent/stage.json"}, 2, "no such file"},
                      ParseCase{{"--edit", "--daily"}, 2, "--play-code or --daily"}),
    [](const ::testing::TestParamInfo<ParseCase>& param) {
        // The binary's path depends on the build folder, so it is replaced by a fixed word to keep
        // the test's name the same on every machine.
        std::string args;
        for (const std::string& a : param.param.args) args += (a == QUORVALE_BINARY ? std::string("binary") : a) + " ";
        return test::TestName(args);
    });

TEST(Binary, RunsFramesHeadlessAndKeepsItsStoreInTheDataFolder) {
    TempDir dir;
    const auto data = dir / "data";
    // The "data" folder does not exist yet, so the run has to make it as well as the store.
    const auto run = RunProcess({QUORVALE_BINARY, "--headless", "--frames", "10", "--data-dir", data.string()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(std::filesystem::exists(data / "prefs.sqlite3"));
}

TEST(Binary, NoAdsIsStoredSoLaterRunsRequestNoAdsEither) {
    TempDir dir;
    const auto data = (dir / "data").string();
    // The control run: it shows that the ad network's line appears at this log level, without
    // which its absence below would prove nothing. It has a folder of its own, so its store does
    // not mix with the other runs'.
    const auto plain = RunProcess({QUORVALE_BINARY, "--headless", "--frames", "10", "--data-dir", (dir / "other").string()},
                                  {{"QUORVALE_LOG", "debug"}});
    EXPECT_NE(plain.err.find("KVD ad network started"), std::string::npos) << plain.err;
    EXPECT_TRUE(std::filesystem::exists(dir / "other" / "install_id")) << "the analytics client passed its check";
    // The order matters: the first run passes --no-ads, the second leaves it out on the same
    // folder and can pass only if the choice was stored.
    for (const bool flag : {true, false}) {
        std::vector<std::string> argv{QUORVALE_BINARY, "--headless", "--frames", "10", "--data-dir", data};
        if (flag) argv.push_back("--no-ads");
        const auto run = RunProcess(argv, {{"QUORVALE_LOG", "debug"}});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err.find("KVD ad network started"), std::string::npos) << run.err;
    }
}

TEST(Binary, DefaultDataFolderFollowsXdg) {
    TempDir dir;
    // No --data-dir here: the program has to find its folder through XDG_DATA_HOME and add
    // "quorvale" to it.
    const auto run = RunProcess({QUORVALE_BINARY, "--headless", "--frames", "1"},
                                {{"XDG_DATA_HOME", dir.Path().string()}});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(std::filesystem::exists(dir / "quorvale" / "prefs.sqlite3"));
}

TEST(Binary, AStoreOfRandomBytesIsMovedAsideAndTheGameStarts) {
    TempDir dir;
    std::filesystem::create_directories(dir / "data");
    // A fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 random(7);
    std::string bytes(8192, '\0');
    for (char& b : bytes) b = static_cast<char>(random());
    std::ofstream(dir / "data" / "prefs.sqlite3", std::ios::binary) << bytes;
    const auto run =
        RunProcess({QUORVALE_BINARY, "--headless", "--frames", "3", "--data-dir", (dir / "data").string()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("prefs.sqlite3.corrupt-"), std::string::npos) << run.err;
    // Each matching name adds 1. Exactly one is expected: none would mean the damaged store was
    // lost, more that it was moved repeatedly.
    int movedAside = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "data"))
        movedAside += entry.path().filename().string().starts_with("prefs.sqlite3.corrupt-");
    EXPECT_EQ(movedAside, 1);
}

TEST(Binary, WithoutADisplaySaysSoInOneLineAndFails) {
    TempDir dir;
    // Both variables are emptied, so neither X11 nor Wayland is found even when the tests run on a
    // desktop.
    const auto run = RunProcess({QUORVALE_BINARY, "--frames", "1", "--data-dir", (dir / "data").string()},
                                {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("no display"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("--headless"), std::string::npos) << run.err;
    // Counting line breaks checks that the message is one complete line with nothing else logged
    // around it.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "data")) << "nothing is opened before the window";
}

}  // namespace
}  // namespace quorvale
