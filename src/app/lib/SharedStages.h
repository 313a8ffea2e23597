#pragma once
// Stages that come from outside the shipped set for a replay: a share code (proven clearable
// first, and kept in the data folder's stages/ when one is given) or the daily stage of a day.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace quorvale {

struct StageDataObject;

// A stage file to play: the kept one, or a temporary one that goes with the last copy of this.
class SharedStageFile {
public:
    SharedStageFile(std::filesystem::path file, bool temporary);
    const std::filesystem::path& File() const { return _file->path; }

private:
    struct Held {
        std::filesystem::path path;
        bool temporary = false;
        ~Held();
    };
    std::shared_ptr<Held> _file;
};

// Nothing, with the reason, when the code is malformed, refused by the checker or cannot be
// cleared; nothing is stored then.
std::optional<SharedStageFile> StageFileOfCode(const std::string& code, const std::optional<std::filesystem::path>& dataDir,
                                               std::string& error);
// The daily stage of "YYYY-MM-DD", or of today (UTC) when the text is empty.
std::optional<SharedStageFile> StageFileOfDay(const std::string& day, std::string& error);
bool IsDayText(const std::string& text);
// The daily stage of "YYYY-MM-DD" to play in this run; nothing, with the reason, when the day is
// not one or the generator failed.
std::shared_ptr<const StageDataObject> DailyStageOf(const std::string& day, std::string& error);

}  // namespace quorvale
