#include "platform/prefs/SqlitePreferenceStore.h"

#include "platform/log/Log.h"

#include <sqlite3.h>

#include <cassert>
#include <chrono>
#include <ctime>
#include <limits>
#include <string>
#include <system_error>
#include <utility>

namespace quorvale {

// An open database with the statements the store runs on it.
struct SqlitePreferenceStore::Connection {
    sqlite3* db = nullptr;
    sqlite3_stmt* select = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* begin = nullptr;
    sqlite3_stmt* commit = nullptr;
    sqlite3_stmt* rollback = nullptr;

    Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() {
        for (sqlite3_stmt* statement : {select, upsert, begin, commit, rollback}) sqlite3_finalize(statement);
        sqlite3_close_v2(db);
    }

    std::string Message() const { return db != nullptr ? sqlite3_errmsg(db) : "out of memory"; }

    // Runs a statement that returns no rows the caller needs; true when it finished.
    bool Run(sqlite3_stmt* statement) {
        int rc = sqlite3_step(statement);
        sqlite3_reset(statement);
        return rc == SQLITE_DONE || rc == SQLITE_ROW;
    }
};

namespace {

using Connection = SqlitePreferenceStore::Connection;

bool Execute(sqlite3* db, const char* sql, std::string& error) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    error = message != nullptr ? message : sqlite3_errmsg(db);
    sqlite3_free(message);
    return false;
}

bool Prepare(sqlite3* db, const char* sql, sqlite3_stmt** statement, std::string& error) {
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, statement, nullptr) == SQLITE_OK) return true;
    error = sqlite3_errmsg(db);
    return false;
}

std::string OneLine(std::string text, std::size_t limit) {
    for (char& c : text)
        if (c == '\n') c = ' ';
    if (text.size() > limit) text = text.substr(0, limit) + "...";
    return text;
}

// True when PRAGMA integrity_check reports "ok"; otherwise error holds its first finding.
bool CheckIntegrity(sqlite3* db, std::string& error) {
    sqlite3_stmt* statement = nullptr;
    if (!Prepare(db, "PRAGMA integrity_check", &statement, error)) return false;
    int rc = sqlite3_step(statement);
    bool ok = false;
    if (rc == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        std::string first = text != nullptr ? text : "";
        ok = first == "ok";
        // The report can run to many lines; the log line keeps its start on one line.
        if (!ok) error = "integrity check: " + OneLine(first, 160);
    } else {
        error = sqlite3_errmsg(db);
    }
    sqlite3_finalize(statement);
    return ok;
}

void KeepJournalsOnClose(sqlite3* db, bool keep) {
    int flag = keep ? 1 : 0;
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, flag, nullptr);
    sqlite3_file_control(db, "main", SQLITE_FCNTL_PERSIST_WAL, &flag);
}

// Readies a freshly opened database: checks it, sets the journal and prepares the statements.
bool MakeReady(Connection& connection, std::chrono::milliseconds busyTimeout, std::string& error) {
    sqlite3* db = connection.db;
    sqlite3_busy_timeout(db, static_cast<int>(busyTimeout.count()));
    // Until the file has passed its check, closing must neither checkpoint a journal into it nor
    // delete that journal, so that a damaged store is moved aside as it was found.
    KeepJournalsOnClose(db, true);
    if (!CheckIntegrity(db, error)) return false;
    KeepJournalsOnClose(db, false);
    // WAL makes a commit one append and one sync; where it is not available the rollback journal
    // stays, and synchronous=FULL keeps commits durable either way.
    return Execute(db, "PRAGMA journal_mode=WAL", error) && Execute(db, "PRAGMA synchronous=FULL", error) &&
           Execute(db, "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID",
                   error) &&
           Prepare(db, "SELECT value FROM prefs WHERE key = ?1", &connection.select, error) &&
           Prepare(db, "INSERT OR REPLACE INTO prefs (key, value) VALUES (?1, ?2)", &connection.upsert, error) &&
           Prepare(db, "BEGIN IMMEDIATE", &connection.begin, error) && Prepare(db, "COMMIT", &connection.commit, error) &&
           Prepare(db, "ROLLBACK", &connection.rollback, error);
}

struct ConnectFailure {
    std::string message;
    // Another connection held the file locked for longer than the busy timeout: the file may be sound.
    bool busy = false;
};

// Opens the database at target (":memory:" for none) and makes it ready for use.
std::unique_ptr<Connection> Connect(const std::string& target, std::chrono::milliseconds busyTimeout,
                                    ConnectFailure& failure) {
    auto connection = std::make_unique<Connection>();
    int rc = sqlite3_open_v2(target.c_str(), &connection->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK && MakeReady(*connection, busyTimeout, failure.message)) return connection;
    if (rc != SQLITE_OK) failure.message = connection->Message();
    int code = connection->db != nullptr ? sqlite3_errcode(connection->db) : rc;
    failure.busy = code == SQLITE_BUSY || code == SQLITE_LOCKED;
    return nullptr;
}

bool Exists(const std::filesystem::path& path) {
    std::error_code ignored;
    return std::filesystem::symlink_status(path, ignored).type() != std::filesystem::file_type::not_found;
}

std::filesystem::path WithSuffix(const std::filesystem::path& path, std::string_view suffix) {
    return std::filesystem::path(path.string() + std::string(suffix));
}

constexpr std::string_view kJournalSuffixes[] = {"-wal", "-shm", "-journal"};

// "<file>.corrupt-YYYYMMDD-HHMMSS", with "-n" added when that name or one of its journals is taken.
std::filesystem::path AsideName(const std::filesystem::path& file) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string base = file.string() + ".corrupt-" + stamp;
    for (int n = 0;; ++n) {
        std::filesystem::path candidate = n == 0 ? base : base + "-" + std::to_string(n);
        bool taken = Exists(candidate);
        for (std::string_view suffix : kJournalSuffixes) taken = taken || Exists(WithSuffix(candidate, suffix));
        if (!taken) return candidate;
    }
}

// Renames the file and its journal files to aside; true when the file itself was moved.
bool MoveAside(const std::filesystem::path& file, const std::filesystem::path& aside, std::string& error) {
    std::error_code ec;
    std::filesystem::rename(file, aside, ec);
    if (ec) {
        error = ec.message();
        return false;
    }
    for (std::string_view suffix : kJournalSuffixes) {
        std::filesystem::path companion = WithSuffix(file, suffix);
        if (Exists(companion)) std::filesystem::rename(companion, WithSuffix(aside, suffix), ec);
    }
    return true;
}

}  // namespace

std::shared_ptr<SqlitePreferenceStore> SqlitePreferenceStore::Open(const std::filesystem::path& file,
                                                                   std::chrono::milliseconds busyTimeout) {
    auto make = [](std::unique_ptr<Connection> connection, std::filesystem::path path) {
        return std::shared_ptr<SqlitePreferenceStore>(new SqlitePreferenceStore(std::move(connection), std::move(path)));
    };
    auto inMemory = [&] {
        ConnectFailure ignored;
        auto connection = Connect(":memory:", busyTimeout, ignored);
        assert(connection != nullptr);
        return make(std::move(connection), {});
    };

    ConnectFailure failure;
    if (auto connection = Connect(file.string(), busyTimeout, failure)) return make(std::move(connection), file);
    const std::string& reason = failure.message;

    if (failure.busy) {
        Log::Error("Preference store {} is locked by another process ({}); preferences are kept in memory for this run",
                   file.string(), reason);
        return inMemory();
    }
    if (!Exists(file)) {
        Log::Error("Preference store {} could not be created ({}); preferences are kept in memory for this run",
                   file.string(), reason);
        return inMemory();
    }
    std::filesystem::path aside = AsideName(file);
    std::string moveError;
    if (!MoveAside(file, aside, moveError)) {
        Log::Error("Preference store {} could not be used ({}) nor moved aside ({}); preferences are kept in memory "
                   "for this run",
                   file.string(), reason, moveError);
        return inMemory();
    }
    ConnectFailure fresh;
    if (auto connection = Connect(file.string(), busyTimeout, fresh)) {
        Log::Error("Preference store {} could not be used ({}); moved it to {} and started a fresh store", file.string(),
                   reason, aside.string());
        return make(std::move(connection), file);
    }
    Log::Error("Preference store {} could not be used ({}); moved it to {}, but a fresh store could not be created "
               "({}); preferences are kept in memory for this run",
               file.string(), reason, aside.string(), fresh.message);
    return inMemory();
}

SqlitePreferenceStore::SqlitePreferenceStore(std::unique_ptr<Connection> connection, std::filesystem::path path)
    : _connection(std::move(connection)), _path(std::move(path)) {}

SqlitePreferenceStore::~SqlitePreferenceStore() { Commit(); }

sqlite3_stmt* SqlitePreferenceStore::Find(std::string_view key) {
    sqlite3_stmt* select = _connection->select;
    sqlite3_bind_text(select, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    int rc = sqlite3_step(select);
    if (rc == SQLITE_ROW) return select;
    if (rc != SQLITE_DONE) Log::Error("Preference store could not read {}: {}", key, _connection->Message());
    sqlite3_reset(select);
    sqlite3_clear_bindings(select);
    return nullptr;
}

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

std::int32_t SqlitePreferenceStore::GetInt(std::string_view key, std::int32_t defaultValue) {
    RowGuard row{Find(key)};
    if (row.statement == nullptr || sqlite3_column_type(row.statement, 0) != SQLITE_INTEGER) return defaultValue;
    sqlite3_int64 value = sqlite3_column_int64(row.statement, 0);
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
        return defaultValue;
    return static_cast<std::int32_t>(value);
}

std::string SqlitePreferenceStore::GetString(std::string_view key, std::string_view defaultValue) {
    RowGuard row{Find(key)};
    if (row.statement == nullptr || sqlite3_column_type(row.statement, 0) != SQLITE_TEXT)
        return std::string(defaultValue);
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row.statement, 0));
    return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(row.statement, 0)));
}

bool SqlitePreferenceStore::HasKey(std::string_view key) {
    RowGuard row{Find(key)};
    return row.statement != nullptr;
}

void SqlitePreferenceStore::SetInt(std::string_view key, std::int32_t value) { Store(key, value, nullptr); }

void SqlitePreferenceStore::SetString(std::string_view key, std::string_view value) { Store(key, 0, &value); }

void SqlitePreferenceStore::Store(std::string_view key, std::int32_t intValue, const std::string_view* textValue) {
    EnsureTransaction();
    sqlite3_stmt* upsert = _connection->upsert;
    sqlite3_bind_text(upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (textValue != nullptr) {
        sqlite3_bind_text(upsert, 2, textValue->data(), static_cast<int>(textValue->size()), SQLITE_STATIC);
    } else {
        sqlite3_bind_int(upsert, 2, intValue);
    }
    int rc = sqlite3_step(upsert);
    sqlite3_reset(upsert);
    sqlite3_clear_bindings(upsert);
    if (rc != SQLITE_DONE) Log::Error("Preference store could not write {}: {}", key, _connection->Message());
}

void SqlitePreferenceStore::Flush() {
    if (_batchDepth == 0) Commit();
}

void SqlitePreferenceStore::BeginBatch() {
    // The transaction opens at once so that the batch's reads share it too.
    if (_batchDepth++ == 0) EnsureTransaction();
}

void SqlitePreferenceStore::EndBatch() {
    assert(_batchDepth > 0);
    if (_batchDepth > 0 && --_batchDepth == 0) Commit();
}

void SqlitePreferenceStore::EnsureTransaction() {
    if (sqlite3_get_autocommit(_connection->db) == 0) return;
    // Without a transaction each write still commits on its own.
    if (!_connection->Run(_connection->begin))
        Log::Error("Preference store could not begin a transaction: {}", _connection->Message());
}

void SqlitePreferenceStore::Commit() {
    // SQLite may have rolled an open transaction back after an I/O error; then there is nothing to commit.
    if (sqlite3_get_autocommit(_connection->db) != 0) return;
    if (_connection->Run(_connection->commit)) return;
    Log::Error("Preference store could not save its changes: {}", _connection->Message());
    _connection->Run(_connection->rollback);
}

}  // namespace quorvale
