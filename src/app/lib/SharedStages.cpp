/*
 * Turns a share code or a day into a stage that can be played. A code given with a data folder is
 * imported into the store there and the result points at the kept file; without a folder, the code
 * is proven and its stage goes to a temporary file. A day is parsed and generated, then written to
 * a temporary file or handed back in memory. Failures come back as an empty result, and the
 * caller's error string is passed down to receive the reason.
 */
#include "app/lib/SharedStages.h"

#include "puzzle/CustomStages.h"
#include "puzzle/model/StageImport.h"
#include "stagemodel/StageDaily.h"

#include <cstdlib>
#include <fstream>
#include <system_error>

namespace quorvale {

namespace {

std::optional<std::filesystem::path> TemporaryStageFile(const StageDataObject& stage, std::string& error) {
    std::error_code ec;
    // mkdtemp replaces the six X's in this buffer and creates the folder, so the string must be
    // writable and afterwards holds the real path.
    std::string pattern = (std::filesystem::temp_directory_path(ec) / "quorvale-stage-XXXXXX").string();
    if (ec || !mkdtemp(pattern.data())) {
        error = "no temporary folder for the stage";
        return std::nullopt;
    }
    const std::filesystem::path file = std::filesystem::path(pattern) / "stage.json";
    std::ofstream(file, std::ios::binary) << stage.Encode();
    return file;
}

}  // namespace

SharedStageFile::SharedStageFile(std::filesystem::path file, bool temporary) : _file(std::make_shared<Held>()) {
    _file->path = std::move(file);
    _file->temporary = temporary;
}

// Runs when the last copy lets go. It removes the whole parent folder, so a file marked temporary
// must sit in a folder of its own, as TemporaryStageFile arranges. The error-code overload keeps a
// failed removal from throwing out of the destructor.
SharedStageFile::Held::~Held() {
    if (!temporary) return;
    std::error_code ignored;
    std::filesystem::remove_all(path.parent_path(), ignored);
}

std::optional<SharedStageFile> StageFileOfCode(const std::string& code, const std::optional<std::filesystem::path>& dataDir,
                                               std::string& error) {
    if (dataDir) {
        const CustomStages store(*dataDir);
        std::string name;
        if (!stages::ImportStageCode(code, store, name, error)) return std::nullopt;
        return SharedStageFile(store.FileOf(name), false);
    }
    const auto proven = stages::ProveStageCode(code, error);
    if (!proven) return std::nullopt;
    const auto file = TemporaryStageFile(proven->data, error);
    if (!file) return std::nullopt;
    return SharedStageFile(*file, true);
}

bool IsDayText(const std::string& text) { return stages::ParseDay(text).has_value(); }

std::shared_ptr<const StageDataObject> DailyStageOf(const std::string& dayText, std::string& error) {
    const auto day = stages::ParseDay(dayText);
    if (!day) {
        error = "give the day as YYYY-MM-DD, 1970 or later";
        return nullptr;
    }
    auto stage = stages::DailyStage(*day, error);
    if (!stage) return nullptr;
    return std::make_shared<const StageDataObject>(std::move(stage->data));
}

std::optional<SharedStageFile> StageFileOfDay(const std::string& dayText, std::string& error) {
    // Only empty text means today; text that does not parse is an error, not a fallback to today.
    const auto day = dayText.empty() ? std::optional(stages::TodayUtc()) : stages::ParseDay(dayText);
    if (!day) {
        error = "give the day as YYYY-MM-DD, 1970 or later";
        return std::nullopt;
    }
    const auto stage = stages::DailyStage(*day, error);
    if (!stage) return std::nullopt;
    const auto file = TemporaryStageFile(stage->data, error);
    if (!file) return std::nullopt;
    return SharedStageFile(*file, true);
}

}  // namespace quorvale
