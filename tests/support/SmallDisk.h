#pragma once
// A folder on a tmpfs of its own, a few hundred kilobytes large, for tests of a nearly full disk.
// Mounting needs root (or a user namespace); where it is not allowed, IsMounted() is false and the
// test skips.
#include "support/TempDir.h"

#include <cstddef>
#include <filesystem>
#include <string>

namespace quorvale::test {

class SmallDisk {
public:
    explicit SmallDisk(std::size_t bytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool IsMounted() const { return _mounted; }
    // Why it could not be mounted.
    const std::string& Why() const { return _why; }
    const std::filesystem::path& Path() const { return _dir.Path(); }
    std::filesystem::path operator/(const std::filesystem::path& name) const { return _dir / name; }
    // Bytes still free on it.
    std::size_t FreeBytes() const;
    // Writes a file of this many bytes (fewer when the disk fills first).
    void Fill(const std::string& name, std::size_t bytes) const;

private:
    TempDir _dir;
    bool _mounted = false;
    std::string _why;
};

}  // namespace quorvale::test
