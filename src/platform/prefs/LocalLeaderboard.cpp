#include "platform/prefs/LocalLeaderboard.h"

#include "platform/log/Log.h"

#include <sqlite3.h>

namespace quorvale {

LocalLeaderboard::LocalLeaderboard(const std::filesystem::path& folder) {
    const std::string target = folder.empty() ? ":memory:" : (folder / kFileName).string();
    if (sqlite3_open_v2(target.c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK ||
        !Exec("CREATE TABLE IF NOT EXISTS scores (board TEXT PRIMARY KEY, score INTEGER NOT NULL);"
              "CREATE TABLE IF NOT EXISTS stage_times (stage INTEGER PRIMARY KEY, seconds REAL NOT NULL);")) {
        Log::Error("Leaderboard {} cannot be used ({}); this run keeps it in memory", target,
                   _db ? sqlite3_errmsg(_db) : "no memory");
        sqlite3_close(_db);
        _db = nullptr;
        sqlite3_open(":memory:", &_db);
        Exec("CREATE TABLE scores (board TEXT PRIMARY KEY, score INTEGER NOT NULL);"
             "CREATE TABLE stage_times (stage INTEGER PRIMARY KEY, seconds REAL NOT NULL);");
    }
    sqlite3_busy_timeout(_db, 2000);
}

LocalLeaderboard::~LocalLeaderboard() { sqlite3_close(_db); }

bool LocalLeaderboard::Exec(const char* sql) { return _db && sqlite3_exec(_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

bool LocalLeaderboard::ReportScore(const std::string& leaderboardId, std::int64_t score) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(_db,
                           "INSERT INTO scores (board, score) VALUES (?1, ?2) "
                           "ON CONFLICT(board) DO UPDATE SET score = max(score, excluded.score);",
                           -1, &statement, nullptr) != SQLITE_OK)
        return false;
    sqlite3_bind_text(statement, 1, leaderboardId.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(statement, 2, score);
    const bool ok = sqlite3_step(statement) == SQLITE_DONE;
    sqlite3_finalize(statement);
    return ok;
}

bool LocalLeaderboard::ReportStageTime(int stage, double seconds) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(_db,
                           "INSERT INTO stage_times (stage, seconds) VALUES (?1, ?2) "
                           "ON CONFLICT(stage) DO UPDATE SET seconds = min(seconds, excluded.seconds);",
                           -1, &statement, nullptr) != SQLITE_OK)
        return false;
    sqlite3_bind_int(statement, 1, stage);
    sqlite3_bind_double(statement, 2, seconds);
    const bool ok = sqlite3_step(statement) == SQLITE_DONE;
    sqlite3_finalize(statement);
    return ok;
}

std::optional<std::int64_t> LocalLeaderboard::BestScore(const std::string& leaderboardId) const {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(_db, "SELECT score FROM scores WHERE board = ?1;", -1, &statement, nullptr) != SQLITE_OK)
        return std::nullopt;
    sqlite3_bind_text(statement, 1, leaderboardId.c_str(), -1, SQLITE_TRANSIENT);
    std::optional<std::int64_t> score;
    if (sqlite3_step(statement) == SQLITE_ROW) score = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    return score;
}

std::vector<StageTime> LocalLeaderboard::BestTimes() const {
    std::vector<StageTime> times;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(_db, "SELECT stage, seconds FROM stage_times ORDER BY stage;", -1, &statement, nullptr) !=
        SQLITE_OK)
        return times;
    while (sqlite3_step(statement) == SQLITE_ROW)
        times.push_back({sqlite3_column_int(statement, 0), sqlite3_column_double(statement, 1)});
    sqlite3_finalize(statement);
    return times;
}

}  // namespace quorvale
