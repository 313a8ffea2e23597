/*
 * Answers the getters from maps of best scores and times, with an SQLite file behind them. The
 * constructor opens and checks the file and fills the maps; if it cannot be used, or has a newer
 * layout, _db ends up null and the maps serve alone. A report goes into a getter map and a queue,
 * and Commit merges the queues into the file in one transaction. A failed commit keeps the queues
 * for the next report or the destructor.
 */
#include "platform/prefs/LocalLeaderboard.h"

#include "platform/prefs/StoreSync.h"

#include "platform/log/Log.h"
#include "platform/prefs/StoreFiles.h"

#include <sqlite3.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <set>
#include <system_error>

namespace quorvale {

namespace {

namespace fs = std::filesystem;

// Opening runs on the main thread when the first report comes: it may wait a little for a lock.
constexpr std::chrono::milliseconds kBoardOpenBusyTimeout{100};
// The last write, when the board closes.
constexpr std::chrono::milliseconds kBoardCloseBusyTimeout{300};

// The ON CONFLICT clauses in Commit need these primary keys. IF NOT EXISTS lets the same text set
// up a new file or add only the tables an older one lacks.
constexpr const char* kCreateTables =
    "CREATE TABLE IF NOT EXISTS scores (board TEXT PRIMARY KEY, score INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS stage_times (stage INTEGER PRIMARY KEY, seconds REAL NOT NULL);"
    "CREATE TABLE IF NOT EXISTS daily_times (day TEXT PRIMARY KEY, seconds REAL NOT NULL);";

// The board's tables and the columns this build reads of each.
constexpr const char* kTables[] = {"scores", "stage_times", "daily_times"};
// at() throws for a name outside this map, so a table added to kTables needs an entry here too.
const std::vector<std::string>& ColumnsOf(const std::string& table) {
    static const std::map<std::string, std::vector<std::string>> columns = {
        {"scores", {"board", "score"}}, {"stage_times", {"stage", "seconds"}}, {"daily_times", {"day", "seconds"}}};
    return columns.at(table);
}

// SQLite keeps the primary result code in the low byte of an extended one: SQLITE_CORRUPT_INDEX is
// 779, and 779 & 0xff is 11, SQLITE_CORRUPT. Comparing the whole code would miss such variants.
bool IsDamage(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// Runs a query and hands each row to `row`; the result code of the last step.
template <typename Row>
int Query(sqlite3* db, const char* sql, Row&& row) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) return sqlite3_extended_errcode(db);
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) row(statement);
    sqlite3_finalize(statement);
    return rc == SQLITE_DONE ? SQLITE_OK : sqlite3_extended_errcode(db);
}

std::string Text(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text != nullptr ? text : "";
}

}  // namespace

LocalLeaderboard::LocalLeaderboard(const fs::path& folder) {
    if (folder.empty()) return;
    const fs::path file = folder / kFileName;
    std::string why;
    bool damaged = false;
    if (Open(file, why, damaged)) return;
    // Open can fail with a handle still open and some rows loaded; both must go before the file is
    // moved or the board runs from memory.
    Close();
    if (!damaged) {
        Log::Error("Leaderboard {} cannot be used ({}); it is left as it is and this run keeps the board in memory",
                   file.string(), why);
        return;
    }
    std::string moveError;
    const auto aside = store::MoveAside(file, moveError);
    if (!aside) {
        Log::Error("Leaderboard {} could not be used ({}) nor moved aside ({}); this run keeps the board in memory",
                   file.string(), why, moveError);
        return;
    }
    std::string fresh;
    if (Open(file, fresh, damaged)) {
        Log::Error("Leaderboard {} could not be used ({}); moved it to {} and started a fresh board", file.string(), why,
                   aside->string());
        return;
    }
    Close();
    Log::Error("Leaderboard {} could not be used ({}); moved it to {}, but a fresh board could not be made ({}); this "
               "run keeps the board in memory",
               file.string(), why, aside->string(), fresh);
}

LocalLeaderboard::~LocalLeaderboard() {
    if (_db && UnsavedReports() > 0) {
        // Raises the wait from the 10 ms of a normal call, since this is the last attempt.
        sqlite3_busy_timeout(_db, static_cast<int>(kBoardCloseBusyTimeout.count()));
        if (!Commit())
            Log::Error("Leaderboard {} could not save {} reports before closing", _path.string(), UnsavedReports());
    }
    Close();
}

// Puts the board back to its empty in-memory state, leaving the queues alone. Closing a null
// handle does nothing, so no open handle is required.
void LocalLeaderboard::Close() {
    sqlite3_close_v2(_db);
    _db = nullptr;
    _path.clear();
    _scores.clear();
    _times.clear();
    _dailyTimes.clear();
}

// Returns true once the maps are filled, which does not imply an open handle: a newer layout is
// read and closed again. On false, why holds the reason, damaged tells the constructor whether to
// move the file aside, and the caller must call Close.
bool LocalLeaderboard::Open(const fs::path& file, std::string& why, bool& damaged) {
    damaged = false;
    std::error_code ec;
    const auto type = fs::status(file, ec).type();
    if (type != fs::file_type::not_found && type != fs::file_type::regular) {
        // A FIFO or device where the file should be is never opened: it could block.
        why = "it is not a regular file";
        damaged = type != fs::file_type::unknown;
        return false;
    }
    const int opened = sqlite3_open_v2(file.c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // Takes the reason from text when given, else from the handle, which is null when SQLite could
    // not allocate one. It never lowers damaged, so a caller may set it beforehand.
    auto fail = [this, &why, &damaged](int code, std::string text = {}) {
        why = !text.empty() ? text : _db ? sqlite3_errmsg(_db) : "out of memory";
        damaged = damaged || IsDamage(code);
        return false;
    };
    if (opened != SQLITE_OK) return fail(_db ? sqlite3_extended_errcode(_db) : opened);
    sqlite3_busy_timeout(_db, static_cast<int>(kBoardOpenBusyTimeout.count()));
    // Functions with side effects are never run from the file's own schema.
    if (sqlite3_exec(_db, "PRAGMA trusted_schema = OFF", nullptr, nullptr, nullptr) != SQLITE_OK)
        return fail(sqlite3_extended_errcode(_db));

    std::string check;
    if (int rc = Query(_db, "PRAGMA quick_check", [&check](sqlite3_stmt* s) { if (check.empty()) check = Text(s, 0); });
        rc != SQLITE_OK)
        return fail(rc);
    if (check != "ok") {
        damaged = true;
        return fail(SQLITE_CORRUPT, "integrity check: " + check.substr(0, 160));
    }
    int version = 0;
    if (int rc = Query(_db, "PRAGMA user_version", [&version](sqlite3_stmt* s) { version = sqlite3_column_int(s, 0); });
        rc != SQLITE_OK)
        return fail(rc);
    std::vector<std::string> tables;
    // Tested before the search for foreign objects, because a newer layout may rightly hold tables
    // this build does not know.
    if (version > SCHEMA_VERSION) {
        // A newer game's file: what this build knows of it is read, and the file is never written.
        if (!FindTables(true, tables, why)) return fail(SQLITE_OK, why);
        if (int rc = ReadRows(tables); rc != SQLITE_OK) return fail(rc);
        // With no handle and an empty _path, Commit treats this board as one in memory, which is
        // what keeps the file unwritten.
        sqlite3_close_v2(_db);
        _db = nullptr;
        Log::Error("Leaderboard {} was written by a newer version of the game (layout {}); its times are shown as they "
                   "are, and this run keeps new ones in memory",
                   file.string(), version);
        return true;
    }

    // Only the board's tables (and their keys' indexes) may be there: a trigger or view could run
    // anything at the first write.
    std::string foreign;
    // For an index, tbl_name is the table it belongs to. Text keys bring indexes such as
    // sqlite_autoindex_scores_1; the integer key of stage_times is the rowid and needs none. A
    // trigger on scores also names a known table, but its type matches neither case, so it is
    // foreign.
    if (int rc = Query(_db, "SELECT type, name, tbl_name FROM sqlite_schema",
                       [&](sqlite3_stmt* s) {
                           const std::string kind = Text(s, 0), name = Text(s, 1), table = Text(s, 2);
                           const bool known = std::find(std::begin(kTables), std::end(kTables), table) != std::end(kTables);
                           if ((kind == "table" && known && name == table) ||
                               (kind == "index" && known && name.rfind("sqlite_autoindex_", 0) == 0))
                               return;
                           if (foreign.empty()) foreign = kind + " " + name.substr(0, 60);
                       });
        rc != SQLITE_OK)
        return fail(rc);
    if (!foreign.empty()) {
        damaged = true;
        return fail(SQLITE_CORRUPT, "not a leaderboard: it holds the " + foreign);
    }
    // An absent table passes, as the step below adds it. One lacking a needed column does not,
    // since CREATE TABLE IF NOT EXISTS would leave it unchanged.
    if (!FindTables(false, tables, why)) {
        damaged = true;
        return fail(SQLITE_CORRUPT, why);
    }
    // WAL mode is stored in the file itself, so it is set only once the file has passed the checks
    // above.
    if (sqlite3_exec(_db,
                     "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL; PRAGMA journal_size_limit = 32768;",
                     nullptr, nullptr, nullptr) != SQLITE_OK)
        return fail(sqlite3_extended_errcode(_db));
    // Files of layout 0 (before the version was kept) hold the first two tables, as layout 1 does:
    // the tables they lack are added and the number set, keeping every row.
    if (version < SCHEMA_VERSION || tables.size() < std::size(kTables)) {
        // Tables and number change in one transaction, so an interrupted upgrade leaves the old
        // layout with its old number. A layout 1 file gains just daily_times; a new file starts at
        // version 0 and gains all three.
        const std::string migrate =
            std::string("BEGIN IMMEDIATE;") + kCreateTables + "PRAGMA user_version = " + std::to_string(SCHEMA_VERSION) +
            "; COMMIT;";
        if (sqlite3_exec(_db, migrate.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
            // Code and message are taken before the ROLLBACK, which would replace them on the
            // handle. If BEGIN itself failed, autocommit is still on and nothing needs rolling
            // back.
            const int rc = sqlite3_extended_errcode(_db);
            why = sqlite3_errmsg(_db);
            if (!sqlite3_get_autocommit(_db)) sqlite3_exec(_db, "ROLLBACK", nullptr, nullptr, nullptr);
            return fail(rc, why);
        }
    }
    if (int rc = ReadRows(tables); rc != SQLITE_OK) return fail(rc);
    sqlite3_busy_timeout(_db, static_cast<int>(BUSY_TIMEOUT.count()));
    _path = file;
    return true;
}

bool LocalLeaderboard::FindTables(bool lenient, std::vector<std::string>& usable, std::string& why) {
    usable.clear();
    for (const char* table : kTables) {
        bool present = false;
        const std::string sql = std::string("SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = '") + table + "'";
        Query(_db, sql.c_str(), [&present](sqlite3_stmt*) { present = true; });
        if (!present) continue;
        std::set<std::string> found;
        const std::string info = std::string("PRAGMA table_info(") + table + ")";
        Query(_db, info.c_str(), [&found](sqlite3_stmt* s) { found.insert(Text(s, 1)); });
        const auto& columns = ColumnsOf(table);
        const auto missing = std::find_if(columns.begin(), columns.end(), [&found](const std::string& c) { return !found.count(c); });
        if (missing == columns.end()) {
            usable.push_back(table);
        } else if (!lenient) {
            why = std::string("not a leaderboard: its ") + table + " table has no " + *missing + " column";
            return false;
        }
    }
    return true;
}

// Each query runs only if the one before succeeded. After an error the maps may be partly filled,
// and the constructor's Close empties them.
int LocalLeaderboard::ReadRows(const std::vector<std::string>& tables) {
    auto has = [&tables](const char* table) { return std::find(tables.begin(), tables.end(), table) != tables.end(); };
    int rc = SQLITE_OK;
    if (has("scores"))
        rc = Query(_db, "SELECT board, score FROM scores",
                   [this](sqlite3_stmt* s) { _scores[Text(s, 0)] = sqlite3_column_int64(s, 1); });
    if (rc == SQLITE_OK && has("stage_times"))
        rc = Query(_db, "SELECT stage, seconds FROM stage_times",
                   [this](sqlite3_stmt* s) { _times[sqlite3_column_int(s, 0)] = sqlite3_column_double(s, 1); });
    if (rc == SQLITE_OK && has("daily_times"))
        rc = Query(_db, "SELECT day, seconds FROM daily_times",
                   [this](sqlite3_stmt* s) { _dailyTimes[Text(s, 0)] = sqlite3_column_double(s, 1); });
    return rc;
}

bool LocalLeaderboard::Commit() {
    // Without a file the queues serve nothing: each report is already in the maps the getters
    // read. Clearing them also keeps UnsavedReports at 0.
    if (!_db) {
        _pendingScores.clear();
        _pendingTimes.clear();
        _pendingDailyTimes.clear();
        return true;
    }
    if (UnsavedReports() == 0) return true;
    // IMMEDIATE takes the write lock here rather than at the first insert, so a locked file fails
    // early and ok skips the remaining steps.
    bool ok = sqlite3_exec(_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    auto run = [this, &ok](const char* sql, auto bind) {
        sqlite3_stmt* statement = nullptr;
        if (!ok || sqlite3_prepare_v2(_db, sql, -1, &statement, nullptr) != SQLITE_OK) {
            ok = false;
            return;
        }
        bind(statement);
        ok = sqlite3_step(statement) == SQLITE_DONE;
        sqlite3_finalize(statement);
    };
    // Plain loop variables: a lambda may not capture structured bindings everywhere yet.
    for (const auto& pending : _pendingScores) {
        const std::string& board = pending.first;
        const std::int64_t score = pending.second;
        // Merges rather than overwrites, because the file can hold a better value: with 1200
        // stored and 900 queued, max keeps 1200. The time tables use min in the same way.
        run("INSERT INTO scores (board, score) VALUES (?1, ?2) "
            "ON CONFLICT(board) DO UPDATE SET score = max(score, excluded.score)",
            [&](sqlite3_stmt* s) {
                sqlite3_bind_text(s, 1, board.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_int64(s, 2, score);
            });
    }
    for (const auto& pending : _pendingTimes) {
        const int stage = pending.first;
        const double seconds = pending.second;
        run("INSERT INTO stage_times (stage, seconds) VALUES (?1, ?2) "
            "ON CONFLICT(stage) DO UPDATE SET seconds = min(seconds, excluded.seconds)",
            [&](sqlite3_stmt* s) {
                sqlite3_bind_int(s, 1, stage);
                sqlite3_bind_double(s, 2, seconds);
            });
    }
    for (const auto& pending : _pendingDailyTimes) {
        const std::string& day = pending.first;
        const double seconds = pending.second;
        run("INSERT INTO daily_times (day, seconds) VALUES (?1, ?2) "
            "ON CONFLICT(day) DO UPDATE SET seconds = min(seconds, excluded.seconds)",
            [&](sqlite3_stmt* s) {
                sqlite3_bind_text(s, 1, day.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_double(s, 2, seconds);
            });
    }
    if (ok) ok = sqlite3_exec(_db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (ok) {
        // Cleared only after COMMIT has succeeded; until then the queues stay whole, because a
        // rollback undoes all rows of the attempt.
        _pendingScores.clear();
        _pendingTimes.clear();
        _pendingDailyTimes.clear();
        // The result is ignored because the reports are already durable in the write-ahead log.
        sqlite3_wal_checkpoint_v2(_db, "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        StoreSync::Committed();
        if (!_reportedFailure.empty()) Log::Info("Leaderboard {} saved the reports it held", _path.string());
        _reportedFailure.clear();
        return true;
    }
    const std::string error = sqlite3_errmsg(_db);
    if (!sqlite3_get_autocommit(_db)) sqlite3_exec(_db, "ROLLBACK", nullptr, nullptr, nullptr);
    if (error != _reportedFailure) {
        _reportedFailure = error;
        Log::Error("Leaderboard {} could not save a report ({}); it is kept and saved with a later one", _path.string(),
                   error);
    }
    return false;
}

// Queues even a score below the known best and leaves the comparison with the file to Commit.
// Scores 500 and then 300 for one board while the file is locked leave one queued entry of 500.
// Commit's result is ignored, because a failed write keeps the queue.
bool LocalLeaderboard::ReportScore(const std::string& leaderboardId, std::int64_t score) {
    auto keep = [score](std::map<std::string, std::int64_t>& map, const std::string& key) {
        auto [at, added] = map.try_emplace(key, score);
        if (!added) at->second = std::max(at->second, score);
    };
    keep(_scores, leaderboardId);
    keep(_pendingScores, leaderboardId);
    Commit();
    return true;
}

bool LocalLeaderboard::ReportStageTime(int stage, double seconds) {
    // try_emplace tells a new key from a known one. With operator[] a new stage would start at
    // 0.0, and min would keep that instead of the real time.
    auto keep = [seconds](std::map<int, double>& map, int key) {
        auto [at, added] = map.try_emplace(key, seconds);
        if (!added) at->second = std::min(at->second, seconds);
    };
    keep(_times, stage);
    keep(_pendingTimes, stage);
    Commit();
    return true;
}

bool LocalLeaderboard::ReportDailyTime(const std::string& day, double seconds) {
    auto keep = [seconds](std::map<std::string, double>& map, const std::string& key) {
        auto [at, added] = map.try_emplace(key, seconds);
        if (!added) at->second = std::min(at->second, seconds);
    };
    keep(_dailyTimes, day);
    keep(_pendingDailyTimes, day);
    Commit();
    return true;
}

std::optional<std::int64_t> LocalLeaderboard::BestScore(const std::string& leaderboardId) const {
    const auto found = _scores.find(leaderboardId);
    if (found == _scores.end()) return std::nullopt;
    return found->second;
}

std::vector<StageTime> LocalLeaderboard::BestTimes() const {
    std::vector<StageTime> times;
    for (const auto& [stage, seconds] : _times) times.push_back({stage, seconds});
    return times;
}

// The map sorts its keys as text, which for zero-padded year, month and day is also calendar
// order.
std::vector<DailyTime> LocalLeaderboard::BestDailyTimes() const {
    std::vector<DailyTime> times;
    for (const auto& [day, seconds] : _dailyTimes) times.push_back({day, seconds});
    return times;
}

std::optional<double> LocalLeaderboard::BestDailyTime(const std::string& day) const {
    const auto found = _dailyTimes.find(day);
    if (found == _dailyTimes.end()) return std::nullopt;
    return found->second;
}

}  // namespace quorvale
