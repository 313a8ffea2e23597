#pragma once
// What the editor keeps for the rest of the run, across scene loads: the draft with its history, the
// cursor and the chosen paint, the name it is saved under, and whether a play-test is under way (so
// the end of that play comes back to the editor where it was left).
#include "puzzle/StageDataObject.h"
#include "puzzle/StageDraft.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace quorvale {

struct EditorSession {
    StageDraft draft;
    int cursorX = StageDraft::kWidth / 2;
    int cursorZ = StageDraft::kHeight / 2;
    StageDraft::Paint tool = StageDraft::Paint::Floor;
    BlockType kind = StageDraft::kDefaultKind;
    // The name in the data folder's stages/; empty until first saved.
    std::string name;
    // What the editor last said (saved, copied, a refusal), and the last share code it copied.
    std::string message;
    std::string lastCode;
    bool showClear = false;
    bool testing = false;
    // The guest stage of the run before a play-test took its place.
    std::shared_ptr<const StageDataObject> guestBefore;

    static EditorSession& Get();
    // The run starts in the editor (`--edit`), with this stage file when one is given; false with the
    // reason when the file cannot be opened in the editor.
    static bool OpenAtStart(const std::optional<std::filesystem::path>& file, std::string& error);
    static bool& StartsInEditor();
};

}  // namespace quorvale
