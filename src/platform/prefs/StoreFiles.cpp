/*
 * Checks whether paths exist and renames a damaged database, with its SQLite journals, to a free
 * time-stamped name beside it. MoveAside gets that name from AsideName, which tests candidates
 * through Look, then renames the database first and its journals after. If no name is found or the
 * database cannot be renamed, the result is empty and error holds the reason.
 */
#include "platform/prefs/StoreFiles.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <system_error>

#include <sys/stat.h>

namespace quorvale::store {

namespace fs = std::filesystem;

Presence Look(const fs::path& path, std::string* error) {
    struct stat info {};
    // lstat does not follow links, so a dangling symlink still counts as present.
    if (lstat(path.c_str(), &info) == 0) return Presence::Present;
    if (errno == ENOENT) return Presence::Absent;
    if (error != nullptr) *error = std::strerror(errno);
    return Presence::Unknown;
}

fs::path WithSuffix(const fs::path& path, std::string_view suffix) { return fs::path(path.string() + std::string(suffix)); }

namespace {

constexpr std::string_view kJournalSuffixes[] = {"-wal", "-shm", "-journal"};

// "<file>.corrupt-YYYYMMDD-HHMMSS", with "-n" added when that name or one of its journals is taken;
// nothing, with error, when a name cannot be looked at.
std::optional<fs::path> AsideName(const fs::path& file, std::string& error) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string base = file.string() + ".corrupt-" + stamp;
    // The first try has no number; later ones end in "-1" up to "-9999".
    for (int n = 0; n < 10000; ++n) {
        fs::path candidate = n == 0 ? base : base + "-" + std::to_string(n);
        bool taken = false;
        // The empty suffix tests the candidate itself.
        for (std::string_view suffix : {std::string_view(), kJournalSuffixes[0], kJournalSuffixes[1], kJournalSuffixes[2]}) {
            const Presence presence = Look(WithSuffix(candidate, suffix), &error);
            if (presence == Presence::Unknown) return std::nullopt;
            taken = taken || presence == Presence::Present;
        }
        if (!taken) return candidate;
    }
    error = "every name for it is taken";
    return std::nullopt;
}

}  // namespace

std::optional<fs::path> MoveAside(const fs::path& file, std::string& error) {
    const auto aside = AsideName(file, error);
    if (!aside) return std::nullopt;
    std::error_code ec;
    // On POSIX, rename replaces an existing target, hence the search for a free name.
    fs::rename(file, *aside, ec);
    if (ec) {
        error = ec.message();
        return std::nullopt;
    }
    for (std::string_view suffix : kJournalSuffixes) {
        fs::path companion = WithSuffix(file, suffix);
        // SQLite finds journals by the database's name, so each keeps its suffix after the new
        // one.
        if (Look(companion) == Presence::Present) fs::rename(companion, WithSuffix(*aside, suffix), ec);
    }
    return aside;
}

}  // namespace quorvale::store
