#pragma once
// Looks at a store file through a connection of its own, as another process would.
#include <sqlite3.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quorvale::test {

class SqliteProbe {
public:
    explicit SqliteProbe(const std::filesystem::path& file, int flags = SQLITE_OPEN_READWRITE) {
        if (sqlite3_open_v2(file.c_str(), &_db, flags, nullptr) != SQLITE_OK) {
            sqlite3_close_v2(_db);
            _db = nullptr;
        }
    }
    // A probe on a file it creates when there is none, to lay out stores by hand.
    static SqliteProbe Create(const std::filesystem::path& file) {
        return SqliteProbe(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    }
    SqliteProbe(SqliteProbe&& other) noexcept : _db(other._db) { other._db = nullptr; }
    ~SqliteProbe() { sqlite3_close_v2(_db); }
    SqliteProbe(const SqliteProbe&) = delete;
    SqliteProbe& operator=(const SqliteProbe&) = delete;

    bool IsOpen() const { return _db != nullptr; }

    // Runs statements whose results are not needed; true when all of them ran.
    bool Execute(const char* sql) { return _db != nullptr && sqlite3_exec(_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

    // The committed value under key as text; nothing when absent.
    std::optional<std::string> Committed(std::string_view key) {
        std::optional<std::string> result;
        sqlite3_stmt* statement = nullptr;
        if (_db == nullptr ||
            sqlite3_prepare_v2(_db, "SELECT CAST(value AS TEXT) FROM prefs WHERE key = ?1", -1, &statement, nullptr) !=
                SQLITE_OK)
            return result;
        sqlite3_bind_text(statement, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        if (sqlite3_step(statement) == SQLITE_ROW)
            result = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        sqlite3_finalize(statement);
        return result;
    }

    // The first column of the first row of a query, as text; empty when there is none.
    std::string Value(const char* sql) {
        std::string result;
        sqlite3_stmt* statement = nullptr;
        if (_db == nullptr || sqlite3_prepare_v2(_db, sql, -1, &statement, nullptr) != SQLITE_OK) return result;
        if (sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_text(statement, 0) != nullptr)
            result = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        sqlite3_finalize(statement);
        return result;
    }

    // Every line PRAGMA integrity_check reports, joined; "ok" for a sound file.
    std::string IntegrityCheck() {
        if (_db == nullptr) return "not opened";
        std::string report;
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(_db, "PRAGMA integrity_check", -1, &statement, nullptr) != SQLITE_OK)
            return sqlite3_errmsg(_db);
        int rc;
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
            if (!report.empty()) report += "; ";
            report += reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        }
        if (rc != SQLITE_DONE) report += std::string(report.empty() ? "" : "; ") + sqlite3_errmsg(_db);
        sqlite3_finalize(statement);
        return report;
    }

private:
    sqlite3* _db = nullptr;
};

}  // namespace quorvale::test
