#pragma once
// The preference store kept in one SQLite database file.
#include "platform/prefs/PreferenceStore.h"

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace quorvale {

// Writes wait in memory until Flush (or the end of the outermost batch), which commits all of them
// in one transaction with synchronous=FULL, so a flushed write survives a crash of the process or
// the machine. Reads see the waiting writes.
//
// When the commit cannot be made (another copy of the game holds the write lock, the disk is full),
// the writes stay in memory, are read back from there, and go to the file with the next commit that
// succeeds; one line says so. No call waits for the lock longer than the busy timeout.
class SqlitePreferenceStore : public PreferenceStore {
public:
    // The layout the store writes, kept in PRAGMA user_version: 1 is the prefs table with its key as
    // primary key. Files of version 0 (made before the version was kept) are brought up to it.
    static constexpr int SCHEMA_VERSION = 1;
    // How long one call may wait for another process's lock before it gives up for now.
    static constexpr std::chrono::milliseconds BUSY_TIMEOUT{10};

    // Opens or creates the store at file. Only a damaged file (one that fails its integrity check, is
    // no SQLite database, or holds tables that are not a preference store) is renamed to
    // "<file>.corrupt-YYYYMMDD-HHMMSS[-n]" (with its -wal and -shm files), a fresh store is started,
    // and one error line names the new path; copies of the game opening it at once agree through
    // "<file>.lock", so only one of them moves it. For every other failure (the file or its folder
    // cannot be reached or read, it is read-only, the disk is full, another process holds it locked,
    // a newer version of the game wrote it) the file is left as it is, the store lives in memory for
    // this run (starting from the file's values when they can be read), and one error line says why.
    // Never null.
    static std::shared_ptr<SqlitePreferenceStore> Open(const std::filesystem::path& file,
                                                       std::chrono::milliseconds busyTimeout = BUSY_TIMEOUT);

    // Commits what is still pending, then closes the database.
    ~SqlitePreferenceStore() override;
    SqlitePreferenceStore(const SqlitePreferenceStore&) = delete;
    SqlitePreferenceStore& operator=(const SqlitePreferenceStore&) = delete;

    std::int32_t GetInt(std::string_view key, std::int32_t defaultValue) override;
    void SetInt(std::string_view key, std::int32_t value) override;
    std::string GetString(std::string_view key, std::string_view defaultValue) override;
    void SetString(std::string_view key, std::string_view value) override;
    bool HasKey(std::string_view key) override;
    void Flush() override;
    void BeginBatch() override;
    void EndBatch() override;

    // The database file in use; empty when the store lives in memory.
    const std::filesystem::path& Path() const { return _path; }
    // Writes held in memory that are not in the file yet.
    std::size_t UnsavedWrites() const override { return _pending.size(); }
    // The longest time one call into the store has taken, timed by the store itself.
    std::chrono::nanoseconds LongestCall() const { return _longestCall; }

    // The open database and the statements run on it.
    struct Connection;

private:
    using Value = std::variant<std::int32_t, std::string>;

    // The connection's busy timeout is set by Open, before the store is made.
    SqlitePreferenceStore(std::unique_ptr<Connection> connection, std::filesystem::path path);

    // Times one public call; commits writes left over from a failed commit now and then.
    class CallTimer;

    // The waiting write of key, or null.
    const Value* Pending(std::string_view key) const;
    // Runs the lookup of key in the file; returns the stepped statement or null when the key is absent.
    sqlite3_stmt* Find(std::string_view key);
    void Commit();
    bool TryCommit(std::string& error, bool& busy);

    std::unique_ptr<Connection> _connection;
    std::filesystem::path _path;
    std::map<std::string, Value, std::less<>> _pending;
    int _batchDepth = 0;
    // The failure last reported, so that a run of failed commits logs one line.
    std::string _reportedFailure;
    std::chrono::steady_clock::time_point _lastAttempt{};
    std::chrono::nanoseconds _longestCall{0};
};

}  // namespace quorvale
