/*
 * Reads and writes whole files through POSIX descriptors. The reader and the writer both get
 * theirs from OpenRegularFile, which judges the descriptor it has just opened, not the path, so
 * the file checked is the file used. Whoever receives a descriptor closes it, on failure too.
 */
#include "platform/files/DataFile.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvale {

int OpenRegularFile(const std::filesystem::path& path, int flags, std::string& error) {
    // The mode counts only when flags hold O_CREAT, and the umask narrows it. O_CLOEXEC keeps the
    // descriptor out of programs started by exec.
    const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0644);
    if (fd < 0) {
        error = errno == ENOENT ? "no such file" : std::strerror(errno);
        return -1;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        error = "it is not a regular file";
        ::close(fd);
        return -1;
    }
    // A regular file never blocks anyway; reads and writes go back to the usual mode.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

bool ReadDataFile(const std::filesystem::path& path, std::size_t maxBytes, std::string& text, std::string& error) {
    const int fd = OpenRegularFile(path, O_RDONLY, error);
    if (fd < 0) return false;
    text.clear();
    char buffer[4096];
    while (true) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            error = std::strerror(errno);
            ::close(fd);
            return false;
        }
        if (got == 0) break;
        text.append(buffer, static_cast<std::size_t>(got));
        // Checked after the append, so a file of exactly maxBytes passes; on failure text still
        // holds what was read so far.
        if (text.size() > maxBytes) {
            error = "it has more than the " + std::to_string(maxBytes) + " bytes allowed";
            ::close(fd);
            return false;
        }
    }
    ::close(fd);
    return true;
}

bool WriteDataFile(const std::filesystem::path& path, std::string_view data, bool append, std::string& error) {
    const int fd = OpenRegularFile(path, O_WRONLY | O_CREAT | (append ? O_APPEND : O_TRUNC), error);
    if (fd < 0) return false;
    while (!data.empty()) {
        const ssize_t wrote = ::write(fd, data.data(), data.size());
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) {
            error = wrote < 0 ? std::strerror(errno) : "nothing could be written";
            ::close(fd);
            return false;
        }
        // A write may take only part: of 10 bytes with 4 taken, the loop goes on with the last 6.
        data.remove_prefix(static_cast<std::size_t>(wrote));
    }
    // Some file systems report a failed write only at close.
    if (::close(fd) != 0) {
        error = std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace quorvale
