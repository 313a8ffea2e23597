// The command against paths and bytes a hostile user would give it: it answers with a message and a
// status, never an abort, a hang, or raw control bytes on the terminal.
#include "app/lib/Application.h"
#include "platform/files/Printable.h"
#include "platform/window/InputScript.h"
#include "support/Process.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvale {
namespace {

namespace fs = std::filesystem;
using test::RunProcess;
using test::TempDir;

// Odd things to name on a command line, made fresh in a folder of their own.
class Oddities {
public:
    // "loop" is a symbolic link to itself, so resolving a path through it fails. The FIFO has no
    // writer, so a plain blocking open for reading would wait forever.
    Oddities() {
        fs::create_directory_symlink(dir / "loop", dir / "loop");
        fs::create_directory(dir / "folder");
        mkfifo((dir / "fifo").c_str(), 0600);
    }
    // The extra "file" makes the loop a folder on the way to the target, not the target itself.
    std::string Loop() const { return (dir / "loop" / "file").string(); }
    // 300 characters exceed the 255 bytes that common Linux file systems allow for one name, so
    // the path is only named and no such file is made.
    std::string TooLong() const { return (dir / std::string(300, 'n')).string(); }
    std::string Folder() const { return (dir / "folder").string(); }
    std::string Fifo() const { return (dir / "fifo").string(); }
    TempDir dir;
};

// The path is a pointer to a member function because the table exists before the test's folder
// does; the test calls it on its own Oddities.
struct OddArgument {
    const char* name;
    std::vector<std::string> before;  // the option, and anything it goes with
    std::string (Oddities::*path)() const;
    const char* says;
};

class OddPathTest : public ::testing::TestWithParam<OddArgument> {};

// The odd path is added last, so `before` has to end with the option that takes it. The FIFO rows
// also show that parsing does not wait for a writer: they would hang here otherwise.
TEST_P(OddPathTest, IsRefusedWithWhatIsWrong) {
    const OddArgument& c = GetParam();
    Oddities odd;
    std::vector<std::string> args{"quorvale"};
    args.insert(args.end(), c.before.begin(), c.before.end());
    args.push_back((odd.*c.path)());
    AppOptions options;
    std::ostringstream out, err;
    const auto answered = ParseCommandLine(args, options, out, err);
    EXPECT_EQ(answered.value_or(-1), 2);
    EXPECT_NE(err.str().find(c.says), std::string::npos) << err.str();
}

// Pairs each of the two options that read a file with the same four oddities, so both must give
// the same reasons.
INSTANTIATE_TEST_SUITE_P(
    Paths, OddPathTest,
    ::testing::Values(
        OddArgument{"StageFileLoop", {"--headless", "--json", "--stage-file"}, &Oddities::Loop, "symbolic links"},
        OddArgument{"StageFileTooLong", {"--headless", "--json", "--stage-file"}, &Oddities::TooLong, "too long"},
        OddArgument{"StageFileFolder", {"--headless", "--json", "--stage-file"}, &Oddities::Folder, "a folder, not a file"},
        OddArgument{"StageFileFifo", {"--headless", "--json", "--stage-file"}, &Oddities::Fifo, "a FIFO, not a file"},
        OddArgument{"ScriptLoop", {"--script"}, &Oddities::Loop, "symbolic links"},
        OddArgument{"ScriptTooLong", {"--script"}, &Oddities::TooLong, "too long"},
        OddArgument{"ScriptFolder", {"--script"}, &Oddities::Folder, "a folder, not a file"},
        OddArgument{"ScriptFifo", {"--script"}, &Oddities::Fifo, "a FIFO, not a file"}),
    [](const ::testing::TestParamInfo<OddArgument>& caseInfo) { return std::string(caseInfo.param.name); });

// The option has its value here, an empty one, which is a different case from --data-dir with
// nothing after it.
TEST(HostileInput, AnEmptyDataFolderIsRefused) {
    AppOptions options;
    std::ostringstream out, err;
    EXPECT_EQ(ParseCommandLine({"quorvale", "--headless", "--data-dir", ""}, options, out, err).value_or(-1), 2);
    EXPECT_NE(err.str().find("--data-dir: the folder name is empty"), std::string::npos) << err.str();
}

// Reads the bytes as unsigned, since a signed char would make those from 0x80 up negative and
// report ordinary UTF-8 as control bytes. Line breaks pass because messages end with them.
bool HasRawControlBytes(const std::string& text) {
    for (unsigned char c : text)
        if ((c < 0x20 && c != '\n') || c == 0x7f) return true;
    return false;
}

// A complete character such as the two bytes of é is shown whole, while half of it is escaped. The
// last case is valid UTF-8 too, but it encodes U+009B, a control character that terminals may act
// on, so both its bytes are escaped.
TEST(HostileInput, MovesAreEchoedEscaped) {
    struct Case {
        std::string moves;
        std::string shown;
    } cases[] = {{"RR\x1b[2J", "unknown move '\\x1b'"},
                 {"R\xc3", "unknown move '\\xc3'"},
                 {"R\xc3\xa9", "unknown move '\xc3\xa9'"},
                 {"R\xc2\x9b", "unknown move '\\xc2\\x9b'"}};
    for (const Case& c : cases) {
        AppOptions options;
        std::ostringstream out, err;
        EXPECT_EQ(ParseCommandLine({"quorvale", "--headless", "--moves", c.moves}, options, out, err).value_or(-1), 2);
        // The failure text goes through Printable, so a failing test does not send the raw bytes
        // to the terminal itself.
        EXPECT_NE(err.str().find(c.shown), std::string::npos) << Printable(err.str());
        EXPECT_FALSE(HasRawControlBytes(err.str())) << Printable(err.str());
    }
}

TEST(HostileInput, PrintableKeepsTextAndEscapesWhatATerminalWouldActOn) {
    EXPECT_EQ(Printable("plain text, déjà vu ✓ 😀"), "plain text, déjà vu ✓ 😀");
    // The backslash is doubled so that an escape in the result cannot be confused with the same
    // characters typed as text.
    EXPECT_EQ(Printable("a\tb\nc\rd\\e"), "a\\tb\\nc\\rd\\\\e");
    EXPECT_EQ(Printable("\x1b[31m\x7f"), "\\x1b[31m\\x7f");
    // Broken and overlong UTF-8, surrogates, and C1 controls.
    EXPECT_EQ(Printable("\xe2\x9c"), "\\xe2\\x9c");
    // An overlong form of "/", which UTF-8 forbids although the bits would decode.
    EXPECT_EQ(Printable("\xc0\xaf"), "\\xc0\\xaf");
    // The surrogate U+D800 written as three bytes, which is not valid UTF-8 either.
    EXPECT_EQ(Printable("\xed\xa0\x80"), "\\xed\\xa0\\x80");
    EXPECT_EQ(Printable("\xc2\x85"), "\\xc2\\x85");
    // The length is given because a string made from the literal alone would end at the zero byte.
    EXPECT_EQ(Printable(std::string("a\0b", 3)), "a\\x00b");
}

TEST(HostileInput, AScriptLargerThanTheLimitIsRefusedUnread) {
    TempDir dir;
    const fs::path big = dir / "big.txt";
    {
        // The temporary stream closes at the end of the statement, so the line is on disk before
        // the file is resized.
        std::ofstream(big) << "0.5 quit\n";
    }
    // Three gigabytes that take no room: reading them would need as much memory.
    fs::resize_file(big, 3ull << 30);
    std::string error;
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(InputScript::Load(big, error));
    // A generous bound for a check of the size alone, meant to catch a load that reads the
    // contents first.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    EXPECT_NE(error.find("more than the 1048576 bytes allowed"), std::string::npos) << error;
}

TEST(HostileInput, ScriptLinesAreEchoedEscaped) {
    TempDir dir;
    const fs::path script = dir / "script.txt";
    // The bytes form a terminal sequence that sets the window title, which would take effect if
    // the key's name were echoed raw.
    std::ofstream(script) << "0.5 key \x1b]0;owned\x07\n";
    // Runs without --headless, which the parser does not accept with --script. The script is
    // refused before the lack of a display could matter.
    const auto run = RunProcess({QUORVALE_BINARY, "--script", script.string(), "--data-dir", (dir / "d").string()});
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_NE(run.err.find("unknown key '\\x1b]0;owned\\x07'"), std::string::npos) << Printable(run.err);
    EXPECT_FALSE(HasRawControlBytes(run.err)) << Printable(run.err);
}

// The data folder is a loop of links: the game and a replay start, say so once, and play on in memory.
TEST(HostileInput, AnUnreachableDataFolderNeitherHangsNorStopsTheGame) {
    TempDir dir;
    fs::create_directory_symlink(dir / "loop", dir / "loop");
    // Ends a run that hangs after 30 seconds with a status other than 0, so a hang fails the test
    // instead of blocking it.
    const std::string timeout = "/usr/bin/timeout";
    const auto game = RunProcess({timeout, "30", QUORVALE_BINARY, "--headless", "--frames", "5"},
                                 {{"XDG_DATA_HOME", (dir / "loop").string()}});
    EXPECT_EQ(game.status, 0) << game.err;
    EXPECT_NE(game.err.find("progress is kept in memory"), std::string::npos) << game.err;
    // The game got the loop through XDG_DATA_HOME; the replay gets it through --data-dir, so both
    // ways of naming the folder are covered.
    const auto replay = RunProcess(
        {timeout, "30", QUORVALE_BINARY, "--headless", "--moves", "R", "--json", "--data-dir", (dir / "loop").string()});
    EXPECT_EQ(replay.status, 0) << replay.err;
    EXPECT_NE(replay.out.find("\"outcome\""), std::string::npos) << replay.out;
}

TEST(HostileInput, AReplayRemovesTheScratchFoldersOfKilledReplays) {
    TempDir temp;
    // The stream that makes the lock file closes at once and takes no lock, so the folder looks
    // like that of a process that has died.
    auto makeFolder = [&](const std::string& name, bool withLock) {
        fs::create_directory(temp / name);
        std::ofstream(temp / name / "prefs.sqlite3") << "left behind";
        if (withLock) std::ofstream(temp / name / ".lock");
    };
    makeFolder("quorvale-replay-killed", true);
    makeFolder("quorvale-replay-running", true);
    makeFolder("quorvale-replay-oldnolock", false);
    makeFolder("quorvale-replay-newnolock", false);
    // Without a lock file only age can tell a leftover from a folder just being set up, so this
    // one is dated two hours back and the other keeps the present time.
    fs::last_write_time(temp / "quorvale-replay-oldnolock", fs::file_time_type::clock::now() - std::chrono::hours(2));
    // A replay still running holds the lock of its folder.
    const int held = ::open((temp / "quorvale-replay-running" / ".lock").c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    // The lock belongs to this open descriptor, so the replay, which opens the file for itself,
    // cannot take it.
    ASSERT_EQ(flock(held, LOCK_EX), 0);

    const auto run = RunProcess({QUORVALE_BINARY, "--headless", "--moves", "R", "--json"}, {{"TMPDIR", temp.Path().string()}});
    EXPECT_EQ(run.status, 0) << run.err;
    // Closing releases the lock, so it has to wait until the replay has finished.
    close(held);

    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(temp.Path())) left.push_back(entry.path().filename().string());
    // A directory is listed in no particular order, so the names are sorted before the comparison.
    std::sort(left.begin(), left.end());
    // The list is exact, so it also shows that the replay left no scratch folder of its own in
    // TMPDIR.
    EXPECT_EQ(left, (std::vector<std::string>{"quorvale-replay-newnolock", "quorvale-replay-running"}));
}

}  // namespace
}  // namespace quorvale

namespace quorvale {
namespace {

// Every line of a program's stderr is well-formed UTF-8 without control bytes.
void ExpectEscaped(const std::string& err) {
    // Splitting into lines takes the line breaks out, so any other control byte found in a line is
    // an error.
    std::istringstream lines(err);
    for (std::string line; std::getline(lines, line);) {
        for (std::string_view rest = line; !rest.empty();) {
            const std::size_t length = Utf8Length(rest);
            const auto c = static_cast<unsigned char>(rest.front());
            const bool control = length == 1 && (c < 0x20 || c == 0x7f);
            // U+0080 to U+009F are encoded as 0xc2 followed by 0x80 to 0x9f. From 0xc2 0xa0, the
            // no-break space, the characters are printable and pass.
            const bool c1 = length == 2 && c == 0xc2 && static_cast<unsigned char>(rest[1]) < 0xa0;
            // A length of 0 marks malformed bytes. The assertion has to leave the function here,
            // since removing 0 bytes would repeat the loop forever. It ends this helper only; the
            // calling test goes on.
            ASSERT_FALSE(length == 0 || control || c1) << "raw bytes in: " << Printable(line);
            rest.remove_prefix(length);
        }
    }
}

// Three gigabytes that take no room: the replay refuses them by their size, before reading or
// copying a byte, and fails with the reason.
TEST(HostileInput, AStageFileLargerThanTheLimitIsRefusedUncopied) {
    TempDir dir;
    const fs::path big = dir / "big.json";
    std::ofstream(big) << "{}";
    fs::resize_file(big, 3ull << 30);
    const auto started = std::chrono::steady_clock::now();
    // TMPDIR points into the test's folder, so anything the replay did copy would stay inside it.
    const auto run = RunProcess({QUORVALE_BINARY, "--headless", "--json", "--moves", "R", "--stage-file", big.string()},
                                {{"TMPDIR", dir.Path().string()}});
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));
    EXPECT_EQ(run.status, 2) << run.err;
    // The limit is 2 MiB, twice that of an input script.
    EXPECT_NE(run.err.find("more than the 2097152 bytes allowed"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "") << "a refused file has no report";
}

// Paths and file contents with control bytes, broken UTF-8 and line breaks reach the terminal
// escaped: in the store's error line and in a stage file's parse error.
TEST(HostileInput, OutsideTextInMessagesIsEscaped) {
    TempDir dir;
    std::ofstream(dir / "plain") << "x";
    // An escape sequence that clears the screen, a byte that is never valid in UTF-8, and a line
    // break that could make one message look like two.
    const std::string hostile = "\x1b[2J\xff\nname";
    // Under a plain file, so the data folder cannot be made and the store says why, naming it.
    const std::string dataDir = (dir / "plain" / hostile).string();
    const auto game = RunProcess({"/usr/bin/timeout", "30", QUORVALE_BINARY, "--headless", "--frames", "3",
                                  "--data-dir", dataDir});
    // The line break has to appear as a backslash and an n, which keeps the path on one line of
    // the message.
    EXPECT_NE(game.err.find("\\x1b[2J\\xff\\nname"), std::string::npos) << Printable(game.err);
    ExpectEscaped(game.err);

    const fs::path stage = dir / "stage.json";
    std::ofstream(stage, std::ios::binary) << "{\"a\": \xff\xfe\x1b[31m }";
    const auto replay = RunProcess({"/usr/bin/timeout", "30", QUORVALE_BINARY, "--headless", "--json", "--moves", "R",
                                    "--stage-file", stage.string()});
    // The status is 1, where the oversized file gave 2: this one is accepted as an argument and
    // fails when its contents are parsed.
    EXPECT_EQ(replay.status, 1) << Printable(replay.err);
    // The parser's message quotes what it last read, so bytes from inside the file reach the
    // terminal this way, not just its name.
    EXPECT_NE(replay.err.find("last read: '\"a\": \\xff"), std::string::npos) << Printable(replay.err);
    ExpectEscaped(replay.err);
}

}  // namespace
}  // namespace quorvale
