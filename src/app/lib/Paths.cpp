#include "app/lib/Paths.h"

#include "platform/assets/InstalledData.h"

#include <cstdlib>
#include <system_error>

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
    const auto beside = InstalledDataFolder() / "assets";
    if (HasStages(beside)) return beside;
    // A binary copied away from its tree still finds the data of the prefix it was built for.
    if (HasStages(QUORVALE_INSTALL_ASSETS)) return QUORVALE_INSTALL_ASSETS;
    return beside;
}

}  // namespace quorvale
