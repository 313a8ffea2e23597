#pragma once
// The player's own leaderboard, kept in SQLite beside the progress store (leaderboard.sqlite3 in
// the data folder): the best reported score per leaderboard identifier, the best time per
// stage and the best time of each day's daily stage.
//
// It is read once when it opens and then answered from memory, so showing the board never waits on
// the disk. A report goes to memory at once and to the file with a short busy timeout; when the
// file is locked by another copy of the game or the disk is full, the report stays queued and is
// written with the next report or when the board closes (one line says so). The file's layout is kept in PRAGMA user_version
// and brought up to date; a damaged file (failing its check, not a SQLite database, not a regular
// file, or holding triggers, views or tables of its own) is moved aside as
// "<file>.corrupt-YYYYMMDD-HHMMSS" and a fresh board is started. A file that cannot be used for
// another reason (written by a newer game, unreadable) is left alone and the board lives in memory
// for the run; each case has one error line. A newer game's file is only read: what this build
// knows of it (its scores and times) is shown, and new reports stay in memory.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace quorvale {

struct StageTime {
    int stage = 0;
    double seconds = 0.0;
    bool operator==(const StageTime&) const = default;
};

struct DailyTime {
    // The daily stage's day, "YYYY-MM-DD".
    std::string day;
    double seconds = 0.0;
    bool operator==(const DailyTime&) const = default;
};

class LocalLeaderboard {
public:
    static constexpr const char* kFileName = "leaderboard.sqlite3";
    // 1: the scores and stage_times tables. 2: daily_times added.
    static constexpr int SCHEMA_VERSION = 2;
    // How long a call may wait for another process's lock before the write is queued.
    static constexpr std::chrono::milliseconds BUSY_TIMEOUT{10};

    // An empty folder keeps the board in memory.
    explicit LocalLeaderboard(const std::filesystem::path& folder);
    // Writes what is queued, waiting a little longer for a lock than a call does.
    ~LocalLeaderboard();
    LocalLeaderboard(const LocalLeaderboard&) = delete;
    LocalLeaderboard& operator=(const LocalLeaderboard&) = delete;

    // Keeps the higher of the stored and the new score. True once it is kept, in the file or
    // queued for it.
    bool ReportScore(const std::string& leaderboardId, std::int64_t score);
    // Keeps the lower of the stored and the new time for the stage.
    bool ReportStageTime(int stage, double seconds);
    // Keeps the lower of the stored and the new time for the daily stage of `day`.
    bool ReportDailyTime(const std::string& day, double seconds);

    std::optional<std::int64_t> BestScore(const std::string& leaderboardId) const;
    // Stage order.
    std::vector<StageTime> BestTimes() const;
    // Day order, oldest first.
    std::vector<DailyTime> BestDailyTimes() const;
    std::optional<double> BestDailyTime(const std::string& day) const;

    // The database file in use; empty when the board lives in memory.
    const std::filesystem::path& Path() const { return _path; }
    // Reports not yet in the file.
    std::size_t UnsavedReports() const {
        return _pendingScores.size() + _pendingTimes.size() + _pendingDailyTimes.size();
    }

private:
    bool Open(const std::filesystem::path& file, std::string& why, bool& damaged);
    // The tables of this build found in the file with their columns. One of them lacking a column
    // is damage, unless `lenient` (a newer game's file), where it is passed over.
    bool FindTables(bool lenient, std::vector<std::string>& usable, std::string& why);
    // Reads the rows of those tables into memory.
    int ReadRows(const std::vector<std::string>& tables);
    void Close();
    // Writes the queued reports; true when nothing is left queued.
    bool Commit();

    sqlite3* _db = nullptr;
    std::filesystem::path _path;
    std::map<std::string, std::int64_t> _scores;
    std::map<int, double> _times;
    std::map<std::string, std::int64_t> _pendingScores;
    std::map<int, double> _pendingTimes;
    std::map<std::string, double> _dailyTimes;
    std::map<std::string, double> _pendingDailyTimes;
    // The failure last logged, so a run of failed writes logs one line.
    std::string _reportedFailure;
};

}  // namespace quorvale
