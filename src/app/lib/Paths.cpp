/*
 * Works out folders from environment variables, with fallbacks tried in a fixed order. The
 * per-user folders come back as nothing when no usable variable is found, while the assets lookup
 * ends in a path whatever it finds. The pictures lookup runs a command and hands its raw output to
 * a separate function that decides, so that decision can be exercised without a shell.
 */
#include "app/lib/Paths.h"

#include "platform/assets/InstalledData.h"

#include <cstdio>
#include <cstdlib>
#include <system_error>

namespace quorvale {

namespace {

std::optional<std::filesystem::path> FromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    // A variable set to an empty string counts as unset.
    if (!value || !*value) return std::nullopt;
    std::filesystem::path path(value);
    // Relative values are invalid by the XDG rules and are ignored.
    if (!path.is_absolute()) return std::nullopt;
    return path;
}

// The error code overload makes a missing or unreadable folder a plain false instead of an
// exception.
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
    // Taken without looking for a Data folder in it, unlike the candidates below.
    if (auto chosen = FromEnvironment("QUORVALE_ASSETS")) return *chosen;
    const auto beside = InstalledDataFolder() / "assets";
    if (HasStages(beside)) return beside;
    // A binary copied away from its tree still finds the data of the prefix it was built for.
    if (HasStages(QUORVALE_INSTALL_ASSETS)) return QUORVALE_INSTALL_ASSETS;
    // Neither place holds stages, so the caller gets a path that may not exist.
    return beside;
}

std::optional<std::filesystem::path> PicturesFolderFrom(const std::string& userDirOutput, const char* home) {
    if (!home || !*home) return std::nullopt;
    const auto trimmed = [](std::string text) {
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == '/')) text.pop_back();
        return text;
    };
    const std::string answer = trimmed(userDirOutput), homeFolder = trimmed(home);
    // Both sides are trimmed first, so "/home/u/\n" equals a HOME of "/home/u" and gives
    // "/home/u/Pictures". A bare "/" trims to nothing and also falls back.
    if (answer.empty() || answer.front() != '/' || answer == homeFolder)
        return std::filesystem::path(home) / "Pictures";
    return std::filesystem::path(answer);
}

std::optional<std::filesystem::path> PicturesFolder() {
    std::string output;
    // A fixed command line: nothing of the player's reaches the shell.
    if (FILE* pipe = popen("xdg-user-dir PICTURES 2>/dev/null", "r")) {
        // Reading stops once 65536 bytes are held, which bounds the memory used.
        char buffer[4096];
        std::size_t read = 0;
        while ((read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0 && output.size() < 65536) output.append(buffer, read);
        pclose(pipe);
    }
    // If the command could not be started the output is still empty, which leads to the Pictures
    // folder under HOME.
    return PicturesFolderFrom(output, std::getenv("HOME"));
}

}  // namespace quorvale
