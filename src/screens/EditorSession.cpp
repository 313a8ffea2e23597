/*
 * Holds the one editor session of the process and fills it from a stage file at launch, changing
 * it only once the whole file has been accepted.
 */
#include "screens/EditorSession.h"

#include "puzzle/model/StageChecker.h"

namespace quorvale {

EditorSession& EditorSession::Get() {
    static EditorSession session;
    return session;
}

bool& EditorSession::StartsInEditor() {
    static bool starts = false;
    return starts;
}

bool EditorSession::OpenAtStart(const std::optional<std::filesystem::path>& file, std::string& error) {
    EditorSession& session = Get();
    if (file) {
        stages::LoadedStage loaded = stages::ReadStageFile(*file);
        if (!loaded.data) {
            error = loaded.error;
            return false;
        }
        auto draft = StageDraft::FromStage(*loaded.data, error);
        if (!draft) {
            error = file->string() + ": " + error;
            return false;
        }
        // Reached only after both checks, so a refusal leaves the draft, the name and the start
        // flag as they were.
        session.draft = std::move(*draft);
        session.name = file->stem().string();
    }
    StartsInEditor() = true;
    return true;
}

}  // namespace quorvale
