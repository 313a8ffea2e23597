#pragma once
// Files the program keeps in its data folder, opened so that nothing planted there can block or
// redirect it: the open never waits (O_NONBLOCK), and whatever is not a regular file (a FIFO, a
// device, a socket, a folder) is refused after fstat before a byte is read or written.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace quorvale {

// A file descriptor of the regular file at path opened with `flags` (O_RDONLY, O_WRONLY | O_APPEND
// | O_CREAT, ...), or -1 with `error` saying why; the caller closes it.
int OpenRegularFile(const std::filesystem::path& path, int flags, std::string& error);

// Reads at most maxBytes of the regular file at path; false with `error` otherwise ("no such file"
// when it is missing).
bool ReadDataFile(const std::filesystem::path& path, std::size_t maxBytes, std::string& text, std::string& error);

// Appends (or, with append false, replaces the contents with) `data`; false with `error` when the
// file is not a regular one or not all of it could be written.
bool WriteDataFile(const std::filesystem::path& path, std::string_view data, bool append, std::string& error);

}  // namespace quorvale
