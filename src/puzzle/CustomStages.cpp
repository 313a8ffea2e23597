/*
 * Stores the player's stages as one JSON file each in a single folder, with the file name serving
 * as the stage's name. Operations that take a name check it with NameProblem before building a
 * path from it. Save writes a temporary file, syncs it, renames it over the target and then syncs
 * the folder, so a crash leaves either the old stage or the new one under that name. Best times
 * are kept elsewhere by name, and neither Rename nor Remove touches them.
 */
#include "puzzle/CustomStages.h"

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace quorvale {

namespace {

constexpr std::string_view kExtension = ".json";

// Writes all of text to a new file and makes it durable; false with errno's reason.
bool WriteDurably(const std::filesystem::path& file, const std::string& text, std::string& error) {
    // O_EXCL makes the open fail if the file exists, so the caller has to clear a leftover first.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    std::size_t done = 0;
    while (done < text.size()) {
        // write may take only part of the text, so the loop goes on from what is done: if 4096 of
        // 10000 bytes were taken, the next call starts at byte 4096. A call interrupted by a
        // signal is simply repeated.
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = std::strerror(errno);
            ::close(fd);
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    const bool synced = ::fsync(fd) == 0;
    if (!synced) error = std::strerror(errno);
    // The file is closed even when the sync failed, and an error from close also counts as a
    // failed write.
    return ::close(fd) == 0 && synced;
}

// A rename or deletion changes the folder's own entries, which syncing the file does not cover.
// This is best effort: the change has already happened, so a failure here is not reported.
void SyncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

std::optional<std::string> CustomStages::NameProblem(std::string_view name) {
    // Must come before the look at the first character, because front() on an empty view is
    // undefined.
    if (name.empty()) return "a stage needs a name";
    if (name.size() > MAX_NAME_CHARS) return fmt::format("a stage name has at most {} characters", MAX_NAME_CHARS);
    if (name.front() == ' ' || name.front() == '-' || name.front() == '.')
        return "a stage name starts with a letter, a digit or '_'";
    // With '/' and '.' left out, a name cannot point outside the folder or carry an extension of
    // its own. Bytes outside ASCII are refused as well.
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' ||
                        c == '-' || c == '_';
        if (!ok) return "a stage name holds only letters, digits, spaces, '-' and '_'";
    }
    return std::nullopt;
}

std::filesystem::path CustomStages::FileOf(std::string_view name) const {
    return _folder / (std::string(name) + std::string(kExtension));
}

bool CustomStages::Save(std::string_view name, const StageDataObject& stage, std::string& error) const {
    if (auto problem = NameProblem(name)) {
        error = *problem;
        return false;
    }
    std::error_code ec;
    std::filesystem::create_directories(_folder, ec);
    if (ec) {
        error = fmt::format("cannot make {}: {}", _folder.string(), ec.message());
        return false;
    }
    const std::filesystem::path target = FileOf(name);
    // The temporary file sits in the same folder because a rename replaces its target in one step
    // only within one file system. The leading dot and the .tmp ending keep List from showing it,
    // and the process id keeps two running games apart.
    const std::filesystem::path temporary = _folder / fmt::format(".{}.{}.tmp", name, ::getpid());
    // A leftover under the same process id would make the exclusive open fail.
    std::filesystem::remove(temporary, ec);
    std::string why;
    if (!WriteDurably(temporary, stage.Encode(), why)) {
        std::filesystem::remove(temporary, ec);
        error = fmt::format("cannot write {}: {}", target.string(), why);
        return false;
    }
    // Replaces an existing stage of that name without asking.
    std::filesystem::rename(temporary, target, ec);
    if (ec) {
        std::filesystem::remove(temporary, ec);
        error = fmt::format("cannot write {}: {}", target.string(), ec.message());
        return false;
    }
    SyncFolder(_folder);
    return true;
}

std::vector<std::string> CustomStages::List() const {
    std::vector<std::string> names;
    std::error_code ec;
    // A folder that cannot be opened, such as one not yet made, gives an empty list. An error
    // while stepping ends the loop and keeps the names found so far.
    for (auto it = std::filesystem::directory_iterator(_folder, ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec)) {
        const std::filesystem::path& file = it->path();
        if (file.extension() != kExtension) continue;
        const std::string name = file.stem().string();
        // Kept apart from ec, which the loop tests, so one unreadable entry does not end the
        // listing.
        std::error_code typeError;
        if (!NameProblem(name) && it->is_regular_file(typeError)) names.push_back(name);
    }
    // Directory order is unspecified. The sort goes by bytes, so "Zoo" comes before "arch".
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<StageDataObject> CustomStages::Load(std::string_view name, std::string& error) const {
    if (auto problem = NameProblem(name)) {
        error = *problem;
        return std::nullopt;
    }
    const std::filesystem::path file = FileOf(name);
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) {
        error = fmt::format("no stage named '{}'", name);
        return std::nullopt;
    }
    // Checked before reading, so an oversized file is never loaded into memory.
    if (size > StageDataObject::MAX_FILE_BYTES) {
        error = fmt::format("{} is larger than a stage file may be", file.string());
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string fault;
    auto stage = StageDataObject::Decode(text, fault);
    if (!stage) error = fmt::format("{}: {}", file.string(), fault);
    return stage;
}

bool CustomStages::Rename(std::string_view from, std::string_view to, std::string& error) const {
    for (std::string_view name : {from, to})
        if (auto problem = NameProblem(name)) {
            error = *problem;
            return false;
        }
    std::error_code ec;
    if (!std::filesystem::is_regular_file(FileOf(from), ec)) {
        error = fmt::format("no stage named '{}'", from);
        return false;
    }
    // A plain rename would silently replace the other stage. Renaming a stage to its own name is
    // let through.
    if (from != to && std::filesystem::exists(FileOf(to), ec)) {
        error = fmt::format("a stage named '{}' is there already", to);
        return false;
    }
    std::filesystem::rename(FileOf(from), FileOf(to), ec);
    if (ec) {
        error = fmt::format("cannot rename '{}': {}", from, ec.message());
        return false;
    }
    SyncFolder(_folder);
    return true;
}

bool CustomStages::Remove(std::string_view name, std::string& error) const {
    if (auto problem = NameProblem(name)) {
        error = *problem;
        return false;
    }
    std::error_code ec;
    if (!std::filesystem::remove(FileOf(name), ec)) {
        // remove returns false both for a missing file and for a failure; only the failure sets
        // ec.
        error = ec ? fmt::format("cannot delete '{}': {}", name, ec.message()) : fmt::format("no stage named '{}'", name);
        return false;
    }
    SyncFolder(_folder);
    return true;
}

}  // namespace quorvale
