// The leaderboard store against another copy of the game holding its lock and against files it did
// not write: no call waits, nothing reported is lost, and only a damaged file is moved aside.
#include "platform/prefs/LocalLeaderboard.h"

#include "platform/log/Log.h"
#include "platform/prefs/SqliteProbe.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>

#include <sys/stat.h>

namespace quorvale {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

int AsideCount(const fs::path& folder) {
    int count = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.find(".corrupt-") != std::string::npos && name.find("-wal") == std::string::npos &&
            name.find("-shm") == std::string::npos && name.find("-journal") == std::string::npos)
            ++count;
    }
    return count;
}

// Another copy of the game writing the board and keeping it locked: reports and reads answer at
// once (they waited 2 s each, and the time was never stored), and what was reported is in the file
// once the lock goes.
TEST(LeaderboardLockTest, NoCallWaitsAndTheReportsAreSavedWhenTheLockGoes) {
    test::TempDir dir;
    const fs::path file = dir / LocalLeaderboard::kFileName;
    LogCapture capture;
    {
        LocalLeaderboard board(dir.Path());
        ASSERT_TRUE(board.ReportStageTime(1, 30.0));
        test::SqliteProbe other(file);
        ASSERT_TRUE(other.Execute("BEGIN EXCLUSIVE;"
                                  "INSERT OR REPLACE INTO scores VALUES ('other', 1)"));
        const auto started = Clock::now();
        EXPECT_TRUE(board.ReportStageTime(2, 12.5));
        EXPECT_TRUE(board.ReportStageTime(1, 20.0));
        EXPECT_TRUE(board.ReportScore("board", 40));
        EXPECT_EQ(board.BestTimes(), (std::vector<StageTime>{{1, 20.0}, {2, 12.5}}));
        EXPECT_EQ(board.BestScore("board"), 40);
        EXPECT_LT(Clock::now() - started, std::chrono::milliseconds(200));
        EXPECT_EQ(board.UnsavedReports(), 3u);
        EXPECT_EQ(capture.Count(LogLevel::Error, "could not save a report"), 1) << "one line for the run";
        other.Execute("ROLLBACK");
    }
    LocalLeaderboard reopened(dir.Path());
    EXPECT_EQ(reopened.BestTimes(), (std::vector<StageTime>{{1, 20.0}, {2, 12.5}}));
    EXPECT_EQ(reopened.BestScore("board"), 40);
}

struct FileCase {
    const char* name;
    std::function<void(const fs::path& file)> make;
    bool setAside;
    // The time of stage 1 read back at once; 0 for none.
    double stored;
};

class LeaderboardFileTest : public ::testing::TestWithParam<FileCase> {};

// Whatever is found, a new report is kept and, unless the file must be left alone, is in the file
// at the next start; a damaged file (and only that) is moved aside, with one error line.
TEST_P(LeaderboardFileTest, IsUsedMigratedOrSetAside) {
    const FileCase& c = GetParam();
    test::TempDir dir;
    const fs::path file = dir / LocalLeaderboard::kFileName;
    c.make(file);
    LogCapture capture;
    const auto started = Clock::now();
    bool inFile = false;
    {
        LocalLeaderboard board(dir.Path());
        EXPECT_LT(Clock::now() - started, std::chrono::seconds(1));
        const auto times = board.BestTimes();
        EXPECT_EQ(times.empty() ? 0.0 : times.front().seconds, c.stored);
        EXPECT_EQ(AsideCount(dir.Path()), c.setAside ? 1 : 0);
        EXPECT_EQ(capture.Count(LogLevel::Error), c.setAside || board.Path().empty() ? 1 : 0);
        board.ReportStageTime(5, 9.0);
        EXPECT_EQ(board.BestTimes().back(), (StageTime{5, 9.0}));
        inFile = !board.Path().empty();
    }
    if (!inFile) return;
    test::SqliteProbe probe(file);
    EXPECT_EQ(probe.Value("PRAGMA user_version"), std::to_string(LocalLeaderboard::SCHEMA_VERSION));
    EXPECT_EQ(probe.Value("SELECT seconds FROM stage_times WHERE stage = 5"), "9.0");
}

const char* kFirstLayout =
    "CREATE TABLE scores (board TEXT PRIMARY KEY, score INTEGER NOT NULL);"
    "CREATE TABLE stage_times (stage INTEGER PRIMARY KEY, seconds REAL NOT NULL);"
    "INSERT INTO stage_times VALUES (1, 14.5)";

std::function<void(const fs::path&)> WithSql(std::string sql) {
    return [sql](const fs::path& file) { ASSERT_TRUE(test::SqliteProbe::Create(file).Execute(sql.c_str())); };
}

INSTANTIATE_TEST_SUITE_P(
    Files, LeaderboardFileTest,
    ::testing::Values(
        FileCase{"None", [](const fs::path&) {}, false, 0.0},
        // Made before the layout was numbered: kept, and numbered.
        FileCase{"FirstLayout", WithSql(kFirstLayout), false, 14.5},
        FileCase{"Garbage", [](const fs::path& file) { std::ofstream(file) << std::string(5000, 'g'); }, true, 0.0},
        FileCase{"WrongColumns", WithSql("CREATE TABLE stage_times (stage INTEGER PRIMARY KEY, best REAL)"), true, 0.0},
        FileCase{"Trigger",
                 WithSql(std::string(kFirstLayout) +
                         ";CREATE TRIGGER t AFTER INSERT ON stage_times BEGIN DELETE FROM stage_times; END"),
                 true, 0.0},
        FileCase{"Fifo", [](const fs::path& file) { mkfifo(file.c_str(), 0600); }, true, 0.0},
        // A newer game's file is only read: its times show, and the board plays in memory.
        FileCase{"Newer", WithSql(std::string(kFirstLayout) + ";PRAGMA user_version = 9"), false, 14.5}),
    [](const ::testing::TestParamInfo<FileCase>& caseInfo) { return std::string(caseInfo.param.name); });

// A file the previous layout's game wrote (stage times and a score, no daily times): it opens with
// its rows, takes daily times, and has them and the old rows at the next start.
TEST(LeaderboardLayoutTest, AFileOfTheFirstLayoutKeepsItsRowsAndGainsDailyTimes) {
    test::TempDir dir;
    const fs::path file = dir / LocalLeaderboard::kFileName;
    fs::copy_file(fs::path(QUORVALE_FIXTURES) / "leaderboard" / "layout-1.sqlite3", file);
    ASSERT_EQ(test::SqliteProbe(file).Value("PRAGMA user_version"), "1");
    LogCapture capture;
    const std::vector<StageTime> old{{1, 3.7665624618530273437}, {2, 5.25}};
    {
        LocalLeaderboard board(dir.Path());
        ASSERT_EQ(board.Path(), file);
        EXPECT_EQ(board.BestTimes(), old);
        EXPECT_EQ(board.BestScore("dribbet_leaderboard_1"), 120);
        EXPECT_TRUE(board.BestDailyTimes().empty());
        board.ReportDailyTime("2026-12-26", 9.5);
        board.ReportDailyTime("2026-12-25", 11.0);
        board.ReportDailyTime("2026-12-26", 10.0);
        EXPECT_EQ(board.UnsavedReports(), 0u);
    }
    EXPECT_EQ(capture.Count(LogLevel::Error), 0);
    test::SqliteProbe probe(file);
    EXPECT_EQ(probe.Value("PRAGMA user_version"), std::to_string(LocalLeaderboard::SCHEMA_VERSION));
    EXPECT_EQ(probe.IntegrityCheck(), "ok");
    LocalLeaderboard reopened(dir.Path());
    EXPECT_EQ(reopened.BestTimes(), old);
    EXPECT_EQ(reopened.BestScore("dribbet_leaderboard_1"), 120);
    EXPECT_EQ(reopened.BestDailyTimes(), (std::vector<DailyTime>{{"2026-12-25", 11.0}, {"2026-12-26", 9.5}}));
}

// A newer game's file, with a table and a column this build does not know: its known rows are shown,
// new reports are kept for the run, and the file is not written.
TEST(LeaderboardLayoutTest, ANewerGamesFileIsReadButNeverWritten) {
    test::TempDir dir;
    const fs::path file = dir / LocalLeaderboard::kFileName;
    ASSERT_TRUE(test::SqliteProbe::Create(file).Execute(
        "CREATE TABLE scores (board TEXT PRIMARY KEY, score INTEGER NOT NULL);"
        "CREATE TABLE stage_times (stage INTEGER PRIMARY KEY, seconds REAL NOT NULL, moves TEXT);"
        "CREATE TABLE daily_times (day TEXT PRIMARY KEY, seconds REAL NOT NULL);"
        "CREATE TABLE weekly_times (week TEXT PRIMARY KEY, seconds REAL NOT NULL);"
        "INSERT INTO stage_times VALUES (4, 8.0, 'RUL');"
        "INSERT INTO daily_times VALUES ('2026-12-20', 30.0);"
        "PRAGMA user_version = 3;"));
    const auto before = fs::last_write_time(file);
    LogCapture capture;
    {
        LocalLeaderboard board(dir.Path());
        EXPECT_TRUE(board.Path().empty()) << "the board lives in memory";
        EXPECT_EQ(capture.Count(LogLevel::Error, "newer version"), 1);
        EXPECT_EQ(board.BestTimes(), (std::vector<StageTime>{{4, 8.0}}));
        EXPECT_EQ(board.BestDailyTimes(), (std::vector<DailyTime>{{"2026-12-20", 30.0}}));
        board.ReportDailyTime("2026-12-20", 20.0);
        board.ReportStageTime(4, 6.0);
        EXPECT_EQ(board.BestDailyTime("2026-12-20"), 20.0);
        EXPECT_EQ(board.BestTimes(), (std::vector<StageTime>{{4, 6.0}}));
    }
    test::SqliteProbe probe(file);
    EXPECT_EQ(probe.Value("PRAGMA user_version"), "3");
    EXPECT_EQ(probe.Value("SELECT seconds FROM daily_times"), "30.0");
    EXPECT_EQ(probe.Value("SELECT seconds FROM stage_times"), "8.0");
    EXPECT_EQ(fs::last_write_time(file), before);
    EXPECT_EQ(AsideCount(dir.Path()), 0);
}

}  // namespace
}  // namespace quorvale
