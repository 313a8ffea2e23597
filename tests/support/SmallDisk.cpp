/*
 * Mounts a size-limited tmpfs over a fresh temporary folder; a failed mount is kept as text for
 * the test to report, not thrown.
 */
#include "support/SmallDisk.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <vector>

#include <sys/mount.h>
#include <sys/statvfs.h>

namespace quorvale::test {

SmallDisk::SmallDisk(std::size_t bytes) {
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
    if (::mount("tmpfs", _dir.Path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0)
        _mounted = true;
    else
        _why = std::string("tmpfs cannot be mounted here: ") + std::strerror(errno);
}

SmallDisk::~SmallDisk() {
    // This runs before _dir is destroyed, so TempDir then removes an ordinary folder. MNT_DETACH
    // lets the unmount go ahead even while files are open.
    if (_mounted) ::umount2(_dir.Path().c_str(), MNT_DETACH);
}

std::size_t SmallDisk::FreeBytes() const {
    struct statvfs info {};
    if (statvfs(_dir.Path().c_str(), &info) != 0) return 0;
    // f_bavail counts blocks of f_frsize bytes, hence the product.
    return static_cast<std::size_t>(info.f_bavail) * info.f_frsize;
}

void SmallDisk::Fill(const std::string& name, std::size_t bytes) const {
    std::ofstream out(_dir / name, std::ios::binary);
    const std::vector<char> block(4096, 'x');
    while (bytes > 0 && out) {
        const std::size_t now = std::min(bytes, block.size());
        out.write(block.data(), static_cast<std::streamsize>(now));
        bytes -= now;
    }
}

}  // namespace quorvale::test
