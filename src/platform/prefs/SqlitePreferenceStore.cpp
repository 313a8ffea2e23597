#include "platform/prefs/SqlitePreferenceStore.h"

#include "platform/prefs/StoreSync.h"

#include "platform/log/Log.h"
#include "platform/prefs/StoreFiles.h"

#include <sqlite3.h>

#include <cassert>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace quorvale {

// An open database with the statements the store runs on it.
struct SqlitePreferenceStore::Connection {
    sqlite3* db = nullptr;
    sqlite3_stmt* select = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* begin = nullptr;
    sqlite3_stmt* commit = nullptr;
    sqlite3_stmt* rollback = nullptr;
    // The database's page size, looked up at the first commit.
    std::uint64_t pageSize = 0;

    Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() {
        for (sqlite3_stmt* statement : {select, upsert, begin, commit, rollback}) sqlite3_finalize(statement);
        sqlite3_close_v2(db);
    }

    std::string Message() const { return db != nullptr ? sqlite3_errmsg(db) : "out of memory"; }

    // Runs a statement that returns no rows the caller needs; the result code of its step.
    int Run(sqlite3_stmt* statement) {
        int rc = sqlite3_step(statement);
        sqlite3_reset(statement);
        return rc == SQLITE_ROW ? SQLITE_DONE : rc;
    }
};

namespace {

using Connection = SqlitePreferenceStore::Connection;
namespace fs = std::filesystem;

// How long opening may wait for another process's lock: start-up is not a frame.
constexpr std::chrono::milliseconds kOpenBusyTimeout{1000};
// How long the last commit, when the store closes, may wait for the lock.
constexpr std::chrono::milliseconds kCloseBusyTimeout{500};
// How long a copy waits for the others to finish looking at the file before it moves it aside.
constexpr std::chrono::milliseconds kLockWait{3000};
// How often writes left over from a failed commit are tried again while nothing new is flushed.
constexpr std::chrono::seconds kRetryEvery{1};

// Why a file could not be used, and what that means for it.
enum class Failure {
    // Fails its integrity check, is no database, or is no preference store: set it aside.
    Damaged,
    // Another process keeps it locked: leave it, it may be sound.
    Busy,
    // Opens, but only for reading.
    ReadOnly,
    // Written by a newer version of the game.
    Newer,
    // Cannot be reached, read or written for a reason outside the file (permissions, a full disk,
    // an I/O error): leave it and try again at the next start.
    Unavailable,
};

struct Problem {
    Failure kind = Failure::Unavailable;
    std::string message;
};

Failure FailureOf(int code) {
    switch (code & 0xff) {
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB: return Failure::Damaged;
        case SQLITE_BUSY:
        case SQLITE_LOCKED: return Failure::Busy;
        case SQLITE_READONLY: return Failure::ReadOnly;
        default: return Failure::Unavailable;
    }
}

std::string OneLine(std::string text, std::size_t limit) {
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    if (text.size() > limit) text = text.substr(0, limit) + "...";
    return text;
}

// Runs sql; on failure fills problem from the database's error and returns false.
bool Execute(sqlite3* db, const char* sql, Problem& problem) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    problem = {FailureOf(sqlite3_extended_errcode(db)), message != nullptr ? message : sqlite3_errmsg(db)};
    sqlite3_free(message);
    return false;
}

bool Prepare(sqlite3* db, const char* sql, sqlite3_stmt** statement, Problem& problem) {
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, statement, nullptr) == SQLITE_OK) return true;
    problem = {FailureOf(sqlite3_extended_errcode(db)), sqlite3_errmsg(db)};
    return false;
}

// The first column of each row of a query.
std::optional<std::vector<std::string>> Column(sqlite3* db, const char* sql, int column, Problem& problem) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
        problem = {FailureOf(sqlite3_extended_errcode(db)), sqlite3_errmsg(db)};
        return std::nullopt;
    }
    std::vector<std::string> values;
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        values.emplace_back(text != nullptr ? text : "");
    }
    sqlite3_finalize(statement);
    if (rc != SQLITE_DONE) {
        problem = {FailureOf(sqlite3_extended_errcode(db)), sqlite3_errmsg(db)};
        return std::nullopt;
    }
    return values;
}

// True when PRAGMA integrity_check reports "ok"; otherwise problem holds its first finding.
bool CheckIntegrity(sqlite3* db, Problem& problem) {
    auto report = Column(db, "PRAGMA integrity_check", 0, problem);
    if (!report) return false;
    if (!report->empty() && report->front() == "ok") return true;
    // The report can run to many lines; the log line keeps its start on one line.
    problem = {Failure::Damaged, "integrity check: " + OneLine(report->empty() ? "" : report->front(), 160)};
    return false;
}

void KeepJournalsOnClose(sqlite3* db, bool keep) {
    int flag = keep ? 1 : 0;
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, flag, nullptr);
    sqlite3_file_control(db, "main", SQLITE_FCNTL_PERSIST_WAL, &flag);
}

// Bytes free to this user on the file system holding file; nothing when that cannot be told.
std::optional<std::uint64_t> FreeBytes(const fs::path& file) {
    struct statvfs info {};
    if (statvfs(file.parent_path().empty() ? "." : file.parent_path().c_str(), &info) != 0) return std::nullopt;
    return static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
}

std::uint64_t PageSize(sqlite3* db) {
    Problem ignored;
    auto size = Column(db, "PRAGMA page_size", 0, ignored);
    const std::uint64_t page = size && !size->empty() ? std::strtoull(size->front().c_str(), nullptr, 10) : 0;
    return page != 0 ? page : 4096;
}

// Bytes a commit of this many bytes of rows may need on disk: its pages in the journal, the
// journal's header and index, and the pages it changes in the main file when checkpointed.
std::uint64_t CommitNeeds(std::uint64_t page, std::size_t bytes) {
    const std::uint64_t pages = bytes / page + 3;
    return 2 * pages * page + 8 * 1024;
}

// The first object of the file that a preference store does not hold (a trigger, a view, another
// table or index), described; nothing when it holds only its prefs table. Such an object could
// run code at the first write, so the file is not used.
std::optional<std::string> ForeignObject(sqlite3* db, Problem& problem) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT type, name, tbl_name FROM sqlite_schema", -1, &statement, nullptr) != SQLITE_OK) {
        problem = {FailureOf(sqlite3_extended_errcode(db)), sqlite3_errmsg(db)};
        return std::string("its layout cannot be read");
    }
    std::optional<std::string> found;
    int rc;
    while (!found && (rc = sqlite3_step(statement)) == SQLITE_ROW) {
        auto text = [statement](int column) {
            const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
            return std::string(value != nullptr ? value : "");
        };
        const std::string type = text(0), name = text(1), table = text(2);
        const bool prefsTable = type == "table" && name == "prefs";
        const bool ownIndex = type == "index" && table == "prefs" && name.rfind("sqlite_autoindex_prefs_", 0) == 0;
        if (!prefsTable && !ownIndex) found = type + " " + OneLine(name, 60);
    }
    sqlite3_finalize(statement);
    return found;
}

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID";

// Brings the layout of the file to SCHEMA_VERSION: creates it in an empty file, records the version
// in a file of the first layout, and rebuilds a prefs table that lacks its primary key, keeping the
// last value written under each key (which is what a read should have returned).
bool EnsureSchema(sqlite3* db, Problem& problem) {
    auto version = Column(db, "PRAGMA user_version", 0, problem);
    if (!version) return false;
    const int found = version->empty() ? 0 : std::atoi(version->front().c_str());
    if (found > SqlitePreferenceStore::SCHEMA_VERSION) {
        problem = {Failure::Newer, "written by a newer version of the game (layout " + std::to_string(found) + ")"};
        return false;
    }
    if (auto foreign = ForeignObject(db, problem)) {
        if (problem.message.empty()) problem = {Failure::Damaged, "not a preference store: it holds the " + *foreign};
        return false;
    }
    auto tables = Column(db, "SELECT name FROM sqlite_schema WHERE type = 'table'", 0, problem);
    if (!tables) return false;
    if (tables->empty()) {
        return Execute(db, "BEGIN IMMEDIATE", problem) && Execute(db, kCreateTable, problem) &&
               Execute(db, "PRAGMA user_version = 1; COMMIT", problem);
    }
    bool hasPrefs = false;
    for (const std::string& name : *tables) hasPrefs = hasPrefs || name == "prefs";
    if (!hasPrefs) {
        problem = {Failure::Damaged, "not a preference store: it has no prefs table"};
        return false;
    }
    auto names = Column(db, "PRAGMA table_info(prefs)", 1, problem);
    auto keys = Column(db, "PRAGMA table_info(prefs)", 5, problem);
    if (!names || !keys) return false;
    bool hasKey = false, hasValue = false, keyIsPrimary = false;
    int primaryColumns = 0;
    for (std::size_t i = 0; i < names->size(); ++i) {
        const bool primary = (*keys)[i] != "0";
        primaryColumns += primary ? 1 : 0;
        if ((*names)[i] == "key") {
            hasKey = true;
            keyIsPrimary = primary;
        }
        hasValue = hasValue || (*names)[i] == "value";
    }
    if (!hasKey || !hasValue) {
        problem = {Failure::Damaged, "not a preference store: its prefs table has no key and value columns"};
        return false;
    }
    if (keyIsPrimary && primaryColumns == 1) {
        return found == SqlitePreferenceStore::SCHEMA_VERSION || Execute(db, "PRAGMA user_version = 1", problem);
    }
    const bool rebuilt =
        Execute(db, "BEGIN IMMEDIATE", problem) &&
        Execute(db,
                "CREATE TABLE prefs_rebuilt (key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID;"
                "INSERT OR REPLACE INTO prefs_rebuilt (key, value) SELECT CAST(key AS TEXT), value FROM prefs "
                "WHERE key IS NOT NULL AND value IS NOT NULL ORDER BY rowid;"
                "DROP TABLE prefs; ALTER TABLE prefs_rebuilt RENAME TO prefs; PRAGMA user_version = 1; COMMIT",
                problem);
    if (!rebuilt) {
        Problem ignored;
        Execute(db, "ROLLBACK", ignored);
        return false;
    }
    Log::Info("Preference store rebuilt its table, which had no primary key, keeping the last value of each key");
    return true;
}

constexpr const char* kJournalPragmas = "PRAGMA journal_size_limit = 32768; PRAGMA wal_autocheckpoint = 16";

// Readies a freshly opened database: checks it, sets the journal, the layout and the statements.
bool MakeReady(Connection& connection, Problem& problem) {
    sqlite3* db = connection.db;
    sqlite3_busy_timeout(db, static_cast<int>(kOpenBusyTimeout.count()));
    // Functions with side effects are never run from the file's own schema.
    if (!Execute(db, "PRAGMA trusted_schema = OFF", problem)) return false;
    // Until the file has passed its check, closing must neither checkpoint a journal into it nor
    // delete that journal, so that a damaged store is moved aside as it was found.
    KeepJournalsOnClose(db, true);
    if (!CheckIntegrity(db, problem)) return false;
    if (sqlite3_db_readonly(db, "main") == 1) {
        problem = {Failure::ReadOnly, "the file can only be read"};
        return false;
    }
    KeepJournalsOnClose(db, false);
    // WAL makes a commit one append and one sync, and lets another copy of the game read while this
    // one writes; where it is not available the rollback journal stays, and synchronous=FULL keeps
    // commits durable either way.
    // The journal is kept small (it is emptied after every commit, and never left larger than
    // kJournalLimit), so a nearly full disk still has room for the next commit.
    return Execute(db, "PRAGMA journal_mode=WAL", problem) && Execute(db, "PRAGMA synchronous=FULL", problem) &&
           Execute(db, kJournalPragmas, problem) && EnsureSchema(db, problem) &&
           Prepare(db, "SELECT value FROM prefs WHERE key = ?1", &connection.select, problem) &&
           Prepare(db, "INSERT OR REPLACE INTO prefs (key, value) VALUES (?1, ?2)", &connection.upsert, problem) &&
           Prepare(db, "BEGIN IMMEDIATE", &connection.begin, problem) &&
           Prepare(db, "COMMIT", &connection.commit, problem) && Prepare(db, "ROLLBACK", &connection.rollback, problem);
}

// Opens the database at target (":memory:" for none) and makes it ready for use.
std::unique_ptr<Connection> Connect(const std::string& target, Problem& problem) {
    auto connection = std::make_unique<Connection>();
    int rc = sqlite3_open_v2(target.c_str(), &connection->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        problem = {FailureOf(connection->db != nullptr ? sqlite3_extended_errcode(connection->db) : rc),
                   connection->Message()};
        return nullptr;
    }
    if (!MakeReady(*connection, problem)) return nullptr;
    return connection;
}

// "file:PATH?immutable=1", with the characters a URI path may not hold escaped.
std::string ImmutableUri(const fs::path& path) {
    std::string uri = "file:";
    for (unsigned char c : path.string()) {
        if (std::isalnum(c) || c == '/' || c == '.' || c == '-' || c == '_') {
            uri += static_cast<char>(c);
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            uri += escaped;
        }
    }
    return uri + "?immutable=1";
}

// Copies every row of the prefs table of file into connection; false when none could be read.
bool CopyPrefs(sqlite3* file, Connection& connection) {
    Problem ignored;
    sqlite3_busy_timeout(file, static_cast<int>(kOpenBusyTimeout.count()));
    KeepJournalsOnClose(file, true);
    Execute(file, "PRAGMA trusted_schema = OFF", ignored);
    // A view or trigger is not read through: it could run any query.
    if (ForeignObject(file, ignored)) return false;
    auto names = Column(file, "PRAGMA table_info(prefs)", 1, ignored);
    bool keyed = false;
    for (const std::string& name : names.value_or(std::vector<std::string>{})) keyed = keyed || name == "key";
    if (!keyed) return false;
    sqlite3_stmt* rows = nullptr;
    // Rows in the order written, so that the last value of a key wins in a table without a primary key.
    if (sqlite3_prepare_v2(file, "SELECT key, value FROM prefs ORDER BY rowid", -1, &rows, nullptr) != SQLITE_OK &&
        sqlite3_prepare_v2(file, "SELECT key, value FROM prefs", -1, &rows, nullptr) != SQLITE_OK)
        return false;
    int rc;
    while ((rc = sqlite3_step(rows)) == SQLITE_ROW) {
        sqlite3_bind_value(connection.upsert, 1, sqlite3_column_value(rows, 0));
        sqlite3_bind_value(connection.upsert, 2, sqlite3_column_value(rows, 1));
        connection.Run(connection.upsert);
        sqlite3_clear_bindings(connection.upsert);
    }
    sqlite3_finalize(rows);
    return rc == SQLITE_DONE;
}

// A store in memory, holding a copy of what the file at source holds when it can be read (then
// read is set).
std::unique_ptr<Connection> InMemory(const fs::path* source, bool* read = nullptr) {
    Problem ignored;
    auto connection = Connect(":memory:", ignored);
    assert(connection != nullptr);
    if (source == nullptr) return connection;
    // Read as it is first; where even that needs to write (the journal's index on a full disk),
    // read the main file alone, without locks or journal.
    for (const std::string& target : {source->string(), ImmutableUri(*source)}) {
        sqlite3* file = nullptr;
        const int flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_URI;
        const bool opened = sqlite3_open_v2(target.c_str(), &file, flags, nullptr) == SQLITE_OK;
        const bool copied = opened && CopyPrefs(file, *connection);
        sqlite3_close_v2(file);
        if (copied) {
            if (read != nullptr) *read = true;
            break;
        }
    }
    return connection;
}

using store::Look;
using store::Presence;
using store::WithSuffix;

// An advisory lock on "<file>.lock" that every copy of the game opening the store takes: shared while
// it looks at the file, exclusive while it moves a damaged file aside. Without the lock file (a
// folder that cannot hold it) the store goes on unlocked.
class StoreLock {
public:
    explicit StoreLock(const fs::path& file) {
        // Never blocks on a FIFO planted in its place, and takes nothing but a regular file.
        _fd = ::open(WithSuffix(file, ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
        struct stat info {};
        if (_fd >= 0 && (fstat(_fd, &info) != 0 || !S_ISREG(info.st_mode))) {
            ::close(_fd);
            _fd = -1;
        }
    }
    ~StoreLock() {
        if (_fd >= 0) ::close(_fd);
    }
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;

    // Takes the lock in the given mode (LOCK_SH or LOCK_EX), waiting at most kLockWait.
    bool Take(int mode) {
        if (_fd < 0) return true;
        const auto until = std::chrono::steady_clock::now() + kLockWait;
        while (flock(_fd, mode | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK && errno != EINTR) return true;
            if (std::chrono::steady_clock::now() > until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    void Release() {
        if (_fd >= 0) flock(_fd, LOCK_UN);
    }

private:
    int _fd = -1;
};

// The one line that says why a file that was left alone is not being used.
void ReportKeptInMemory(const fs::path& file, const Problem& problem, bool copied) {
    const char* what = copied ? "progress is read from it but kept in memory for this run"
                              : "progress is kept in memory for this run";
    switch (problem.kind) {
        case Failure::Busy:
            Log::Error("Preference store {} is locked by another process ({}); {}", file.string(), problem.message, what);
            break;
        case Failure::ReadOnly:
            Log::Error("Preference store {} cannot be written ({}); {}", file.string(), problem.message, what);
            break;
        case Failure::Newer:
            Log::Error("Preference store {} was {}; it is left as it is and {}", file.string(), problem.message, what);
            break;
        default:
            Log::Error("Preference store {} cannot be used ({}); it is left as it is, {}, and it is tried again at "
                       "the next start",
                       file.string(), problem.message, what);
            break;
    }
}

}  // namespace

std::shared_ptr<SqlitePreferenceStore> SqlitePreferenceStore::Open(const fs::path& file,
                                                                   std::chrono::milliseconds busyTimeout) {
    auto make = [busyTimeout](std::unique_ptr<Connection> connection, fs::path path) {
        if (!path.empty()) sqlite3_busy_timeout(connection->db, static_cast<int>(busyTimeout.count()));
        return std::shared_ptr<SqlitePreferenceStore>(
            new SqlitePreferenceStore(std::move(connection), std::move(path)));
    };
    auto inMemory = [&](const Problem& problem, bool readable) {
        bool read = false;
        auto connection = InMemory(readable ? &file : nullptr, &read);
        ReportKeptInMemory(file, problem, read);
        return make(std::move(connection), {});
    };

    // A path that cannot even be looked at is left alone.
    std::string lookError;
    const Presence presence = Look(file, &lookError);
    if (presence == Presence::Unknown) return inMemory({Failure::Unavailable, lookError}, false);

    StoreLock lock(file);
    if (!lock.Take(LOCK_SH)) return inMemory({Failure::Busy, "another copy of the game is opening it"}, false);

    Problem problem;
    std::error_code ec;
    const auto type = presence == Presence::Present ? fs::status(file, ec).type() : fs::file_type::not_found;
    if (ec) return inMemory({Failure::Unavailable, ec.message()}, false);
    if (type != fs::file_type::not_found && type != fs::file_type::regular) {
        // A folder, a FIFO or a device where the file should be is never opened: it could block.
        problem = {Failure::Damaged, "it is not a regular file"};
    } else if (auto connection = Connect(file.string(), problem)) {
        return make(std::move(connection), file);
    }

    if (problem.kind != Failure::Damaged) {
        const bool readable = problem.kind == Failure::ReadOnly || problem.kind == Failure::Unavailable;
        return inMemory(problem, readable && type == fs::file_type::regular);
    }

    // Damaged. Every other copy looking at the file lets go of it before this one moves it; one
    // that was first may already have moved it and started a fresh store, which is then used.
    lock.Release();
    if (!lock.Take(LOCK_EX)) return inMemory({Failure::Busy, "another copy of the game is opening it"}, false);
    if (Look(file) != Presence::Present || fs::status(file, ec).type() == fs::file_type::regular) {
        Problem again;
        if (auto connection = Connect(file.string(), again)) return make(std::move(connection), file);
        if (again.kind != Failure::Damaged) return inMemory(again, false);
    }

    std::string moveError;
    const auto aside = store::MoveAside(file, moveError);
    if (!aside) {
        Log::Error("Preference store {} could not be used ({}) nor moved aside ({}); preferences are kept in memory "
                   "for this run",
                   file.string(), problem.message, moveError);
        return make(InMemory(nullptr), {});
    }
    Problem fresh;
    if (auto connection = Connect(file.string(), fresh)) {
        Log::Error("Preference store {} could not be used ({}); moved it to {} and started a fresh store", file.string(),
                   problem.message, aside->string());
        return make(std::move(connection), file);
    }
    Log::Error("Preference store {} could not be used ({}); moved it to {}, but a fresh store could not be created "
               "({}); preferences are kept in memory for this run",
               file.string(), problem.message, aside->string(), fresh.message);
    return make(InMemory(nullptr), {});
}

SqlitePreferenceStore::SqlitePreferenceStore(std::unique_ptr<Connection> connection, fs::path path)
    : _connection(std::move(connection)), _path(std::move(path)) {}

SqlitePreferenceStore::~SqlitePreferenceStore() {
    if (_pending.empty()) return;
    // Leaving is not a frame: the last commit may wait a little longer for another copy's lock.
    sqlite3_busy_timeout(_connection->db, static_cast<int>(kCloseBusyTimeout.count()));
    std::string error;
    bool busy = false;
    if (!TryCommit(error, busy))
        Log::Error("Preference store {} could not save {} changes before closing: {}", _path.string(), _pending.size(),
                   error);
}

class SqlitePreferenceStore::CallTimer {
public:
    explicit CallTimer(SqlitePreferenceStore& store) : _store(store), _start(std::chrono::steady_clock::now()) {
        if (!store._pending.empty() && store._batchDepth == 0 && _start - store._lastAttempt >= kRetryEvery)
            store.Commit();
    }
    ~CallTimer() {
        const auto took = std::chrono::steady_clock::now() - _start;
        if (took > _store._longestCall) _store._longestCall = took;
    }
    CallTimer(const CallTimer&) = delete;
    CallTimer& operator=(const CallTimer&) = delete;

private:
    SqlitePreferenceStore& _store;
    std::chrono::steady_clock::time_point _start;
};

namespace {

// Resets a stepped lookup when the caller is done with its row.
struct RowGuard {
    sqlite3_stmt* statement;
    ~RowGuard() {
        if (statement != nullptr) {
            sqlite3_reset(statement);
            sqlite3_clear_bindings(statement);
        }
    }
};

}  // namespace

const SqlitePreferenceStore::Value* SqlitePreferenceStore::Pending(std::string_view key) const {
    auto found = _pending.find(key);
    return found != _pending.end() ? &found->second : nullptr;
}

sqlite3_stmt* SqlitePreferenceStore::Find(std::string_view key) {
    sqlite3_stmt* select = _connection->select;
    sqlite3_bind_text(select, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (sqlite3_step(select) == SQLITE_ROW) return select;
    sqlite3_reset(select);
    sqlite3_clear_bindings(select);
    return nullptr;
}

std::int32_t SqlitePreferenceStore::GetInt(std::string_view key, std::int32_t defaultValue) {
    CallTimer timer(*this);
    if (const Value* value = Pending(key)) {
        const auto* number = std::get_if<std::int32_t>(value);
        return number != nullptr ? *number : defaultValue;
    }
    RowGuard row{Find(key)};
    if (row.statement == nullptr || sqlite3_column_type(row.statement, 0) != SQLITE_INTEGER) return defaultValue;
    sqlite3_int64 value = sqlite3_column_int64(row.statement, 0);
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
        return defaultValue;
    return static_cast<std::int32_t>(value);
}

std::string SqlitePreferenceStore::GetString(std::string_view key, std::string_view defaultValue) {
    CallTimer timer(*this);
    if (const Value* value = Pending(key)) {
        const auto* text = std::get_if<std::string>(value);
        return text != nullptr ? *text : std::string(defaultValue);
    }
    RowGuard row{Find(key)};
    if (row.statement == nullptr || sqlite3_column_type(row.statement, 0) != SQLITE_TEXT)
        return std::string(defaultValue);
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row.statement, 0));
    return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(row.statement, 0)));
}

bool SqlitePreferenceStore::HasKey(std::string_view key) {
    CallTimer timer(*this);
    if (Pending(key) != nullptr) return true;
    RowGuard row{Find(key)};
    return row.statement != nullptr;
}

void SqlitePreferenceStore::SetInt(std::string_view key, std::int32_t value) {
    CallTimer timer(*this);
    _pending.insert_or_assign(std::string(key), Value(value));
}

void SqlitePreferenceStore::SetString(std::string_view key, std::string_view value) {
    CallTimer timer(*this);
    _pending.insert_or_assign(std::string(key), Value(std::string(value)));
}

void SqlitePreferenceStore::Flush() {
    CallTimer timer(*this);
    if (_batchDepth == 0) Commit();
}

void SqlitePreferenceStore::BeginBatch() { ++_batchDepth; }

void SqlitePreferenceStore::EndBatch() {
    CallTimer timer(*this);
    assert(_batchDepth > 0);
    if (_batchDepth > 0 && --_batchDepth == 0) Commit();
}

void SqlitePreferenceStore::Commit() {
    if (_pending.empty()) return;
    _lastAttempt = std::chrono::steady_clock::now();
    std::string error;
    bool busy = false;
    if (TryCommit(error, busy)) {
        if (!_reportedFailure.empty()) Log::Info("Preference store {} saved the changes it held", _path.string());
        _reportedFailure.clear();
        return;
    }
    // One line for a run of failures of one kind; the changes stay in memory and go with the next commit.
    const std::string failure = busy ? "busy" : error;
    if (failure == _reportedFailure) return;
    _reportedFailure = failure;
    if (busy) {
        Log::Error("Preference store {} is being written by another copy of the game; changes are kept in memory "
                   "and saved when it is free",
                   _path.string());
    } else {
        Log::Error("Preference store {} could not save its changes ({}); they are kept in memory and saved again "
                   "with the next change",
                   _path.string(), error);
    }
}

bool SqlitePreferenceStore::TryCommit(std::string& error, bool& busy) {
    Connection& c = *_connection;
    // A commit that cannot fit is not begun: a failed one would leave the journal larger still.
    if (!_path.empty()) {
        std::size_t bytes = 0;
        for (const auto& [key, value] : _pending) {
            const auto* text = std::get_if<std::string>(&value);
            bytes += key.size() + (text != nullptr ? text->size() : 8) + 16;
        }
        if (c.pageSize == 0) c.pageSize = PageSize(c.db);
        if (const auto room = FreeBytes(_path); room && *room < CommitNeeds(c.pageSize, bytes)) {
            error = "the disk is full (" + std::to_string(*room) + " bytes free)";
            busy = false;
            return false;
        }
    }
    int rc = c.Run(c.begin);
    if (rc == SQLITE_DONE) {
        for (const auto& [key, value] : _pending) {
            sqlite3_bind_text(c.upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
            if (const auto* text = std::get_if<std::string>(&value))
                sqlite3_bind_text(c.upsert, 2, text->data(), static_cast<int>(text->size()), SQLITE_STATIC);
            else
                sqlite3_bind_int(c.upsert, 2, std::get<std::int32_t>(value));
            rc = c.Run(c.upsert);
            sqlite3_clear_bindings(c.upsert);
            if (rc != SQLITE_DONE) break;
        }
        if (rc == SQLITE_DONE) rc = c.Run(c.commit);
        if (rc == SQLITE_DONE) {
            _pending.clear();
            // Back into the main file, without waiting for anyone: the next commit then starts the
            // journal over, cut to journal_size_limit. A reader in another copy may hold it back
            // for now; the next commit tries again.
            sqlite3_wal_checkpoint_v2(c.db, "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
            StoreSync::Committed();
            return true;
        }
    }
    error = c.Message();
    busy = (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED;
    // SQLite may have rolled the transaction back itself after an I/O error.
    if (sqlite3_get_autocommit(c.db) == 0) c.Run(c.rollback);
    return false;
}

}  // namespace quorvale
