#include "app/lib/Paths.h"

#include <cstdlib>
#include <system_error>

#include <unistd.h>

namespace quorvale {

namespace {

std::optional<std::filesystem::path> FromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !*value) return std::nullopt;
    std::filesystem::path path(value);
    // Relative values are invalid by the XDG rules and are ignored.
    if (!path.is_absolute()) return std::nullopt;
    return path;
}

std::filesystem::path ExecutableFolder() {
    std::error_code error;
    auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : self.parent_path();
}

bool HasStages(const std::filesystem::path& folder) {
    std::error_code error;
    return !folder.empty() && std::filesystem::is_directory(folder / "Data", error);
}

}  // namespace

std::optional<std::filesystem::path> DefaultDataFolder() {
    if (auto xdg = FromEnvironment("XDG_DATA_HOME")) return *xdg / "quorvale";
    if (auto home = FromEnvironment("HOME")) return *home / ".local" / "share" / "quorvale";
    return std::nullopt;
}

std::optional<std::filesystem::path> DefaultCacheFolder() {
    if (auto xdg = FromEnvironment("XDG_CACHE_HOME")) return *xdg / "quorvale";
    if (auto home = FromEnvironment("HOME")) return *home / ".cache" / "quorvale";
    return std::nullopt;
}

std::filesystem::path FindAssetsFolder() {
    if (auto chosen = FromEnvironment("QUORVALE_ASSETS")) return *chosen;
    const auto beside = ExecutableFolder().parent_path() / "share" / "quorvale" / "assets";
    if (HasStages(beside)) return beside;
    if (HasStages(QUORVALE_INSTALL_ASSETS)) return QUORVALE_INSTALL_ASSETS;
    return QUORVALE_SOURCE_ASSETS;
}

}  // namespace quorvale
