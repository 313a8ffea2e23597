#pragma once
// The player's own stages: files in the shipped stage format under "<data folder>/stages/", one a
// stage, named after the stage. Every write goes to a temporary file in the same folder that is
// then renamed over the old one, so a stage is never found half written.
#include "puzzle/StageDataObject.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvale {

class CustomStages {
public:
    // Names are 1 to 40 characters of letters, digits, spaces, '-' and '_', not starting with a
    // space, '-' or '.', so a name is always a plain file name.
    static constexpr std::size_t MAX_NAME_CHARS = 40;

    explicit CustomStages(std::filesystem::path dataFolder) : _folder(std::move(dataFolder) / "stages") {}

    const std::filesystem::path& Folder() const { return _folder; }
    std::filesystem::path FileOf(std::string_view name) const;
    // Why a name cannot be used, or nothing when it can.
    static std::optional<std::string> NameProblem(std::string_view name);

    // Writes the stage under the name, replacing one of that name; false with the reason in error.
    bool Save(std::string_view name, const StageDataObject& stage, std::string& error) const;
    // The names of the stages kept, in order.
    std::vector<std::string> List() const;
    // Nothing, with the reason in error, when there is no such stage or its file does not decode.
    std::optional<StageDataObject> Load(std::string_view name, std::string& error) const;
    bool Rename(std::string_view from, std::string_view to, std::string& error) const;
    bool Remove(std::string_view name, std::string& error) const;

private:
    std::filesystem::path _folder;
};

}  // namespace quorvale
