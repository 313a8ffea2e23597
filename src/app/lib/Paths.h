#pragma once
// Where the game keeps its saved state and where it finds its assets.
#include <filesystem>
#include <optional>

namespace quorvale {

// $XDG_DATA_HOME/quorvale, else ~/.local/share/quorvale; nothing when neither variable is usable.
std::optional<std::filesystem::path> DefaultDataFolder();

// $XDG_CACHE_HOME/quorvale, else ~/.cache/quorvale: what can be made again, kept to start faster.
std::optional<std::filesystem::path> DefaultCacheFolder();

// The assets folder: $QUORVALE_ASSETS when set, else beside the binary (<prefix>/share/quorvale/assets,
// linked in the build tree), else the install prefix it was built for.
std::filesystem::path FindAssetsFolder();

}  // namespace quorvale
