/*
 * Derives the install prefix from the running program's path: /opt/q/bin/tool gives
 * /opt/q/share/quorvale. If the link cannot be read, the results are relative, such as
 * share/quorvale.
 */
#include "platform/assets/InstalledData.h"

#include <system_error>

namespace quorvale {

std::filesystem::path ProgramFolder() {
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : self.parent_path();
}

std::filesystem::path InstalledDataFolder() { return ProgramFolder().parent_path() / "share" / "quorvale"; }

std::filesystem::path InstalledGame() { return ProgramFolder().parent_path() / "games" / "quorvale"; }

}  // namespace quorvale
