#pragma once
// The files of a SQLite store beside each other: the database and its journals, looked at without
// following links, and a damaged database moved aside with its journals.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quorvale::store {

// What is at a path: nothing, something, or a failure to look (a loop, a name too long, a folder
// that cannot be searched), which is never taken for either.
enum class Presence { Absent, Present, Unknown };
Presence Look(const std::filesystem::path& path, std::string* error = nullptr);

std::filesystem::path WithSuffix(const std::filesystem::path& path, std::string_view suffix);

// Renames file and its -wal, -shm and -journal files to "<file>.corrupt-YYYYMMDD-HHMMSS" (with
// "-n" added when that name or one of its journals is taken); the new name of the file, or nothing
// with `error` when it could not be moved.
std::optional<std::filesystem::path> MoveAside(const std::filesystem::path& file, std::string& error);

}  // namespace quorvale::store
