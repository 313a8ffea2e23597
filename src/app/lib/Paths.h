#pragma once
// Where the game keeps its saved state and where it finds its assets.
#include <filesystem>
#include <optional>
#include <string>

namespace quorvale {

// $XDG_DATA_HOME/quorvale, else ~/.local/share/quorvale; nothing when neither variable is usable.
std::optional<std::filesystem::path> DefaultDataFolder();

// $XDG_CACHE_HOME/quorvale, else ~/.cache/quorvale: what can be made again, kept to start faster.
std::optional<std::filesystem::path> DefaultCacheFolder();

// The assets folder: $QUORVALE_ASSETS when set, else beside the binary (<prefix>/share/quorvale/assets,
// linked in the build tree), else the install prefix it was built for.
std::filesystem::path FindAssetsFolder();

// The desktop's pictures folder: what `xdg-user-dir PICTURES` prints, unless that is nothing or
// the home folder itself (its answer when no pictures folder is set), then ~/Pictures; nothing
// without HOME.
std::optional<std::filesystem::path> PicturesFolder();
// The same from xdg-user-dir's output and HOME.
std::optional<std::filesystem::path> PicturesFolderFrom(const std::string& userDirOutput, const char* home);

}  // namespace quorvale
