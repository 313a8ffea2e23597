#pragma once
// Files named from outside the program (the command line, the environment) are looked at without
// ever throwing: a loop of links, a name too long or a folder that cannot be searched is a message.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace quorvale {

// Why path cannot be read as a regular file ("no such file", "it is a folder, not a file", "it is
// a FIFO, not a file", "Too many levels of symbolic links"…), or nothing when it can be.
std::optional<std::string> InputFileProblem(const std::filesystem::path& path);

// Reads at most maxBytes of a regular file into text; a larger file, or one that cannot be read,
// gives a message in error instead.
bool ReadInputFile(const std::filesystem::path& path, std::size_t maxBytes, std::string& text, std::string& error);

}  // namespace quorvale
