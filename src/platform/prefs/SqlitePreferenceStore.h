#pragma once
// The preference store kept in one SQLite database file.
#include "platform/prefs/PreferenceStore.h"

#include <chrono>
#include <filesystem>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace quorvale {

// Writes go into one open transaction that Flush (or the end of the outermost batch) commits with
// synchronous=FULL, so a flushed write survives a crash of the process or the machine.
class SqlitePreferenceStore : public PreferenceStore {
public:
    // Opens or creates the store at file. A file that cannot be opened or fails its integrity check
    // is renamed to "<file>.corrupt-YYYYMMDD-HHMMSS[-n]" (with its -wal and -shm files), a fresh
    // store is started, and one error line names the new path. When no file can be used at all the
    // store lives in memory for this run, also with one error line; so it does, leaving the file
    // alone, when another process keeps the file locked for longer than busyTimeout. Never null.
    static std::shared_ptr<SqlitePreferenceStore> Open(const std::filesystem::path& file,
                                                       std::chrono::milliseconds busyTimeout = std::chrono::seconds(5));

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

    // The open database and the statements run on it.
    struct Connection;

private:
    SqlitePreferenceStore(std::unique_ptr<Connection> connection, std::filesystem::path path);

    // Runs the lookup of key; returns the stepped statement or null when the key is absent.
    sqlite3_stmt* Find(std::string_view key);
    void Store(std::string_view key, std::int32_t intValue, const std::string_view* textValue);
    void EnsureTransaction();
    void Commit();

    std::unique_ptr<Connection> _connection;
    std::filesystem::path _path;
    int _batchDepth = 0;
};

}  // namespace quorvale
