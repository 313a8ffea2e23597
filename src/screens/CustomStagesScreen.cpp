/*
 * Shows the stored custom stages a page at a time and carries out what is pressed on a row.
 * Refresh reads the names from the store into _names, and the row actions turn a row index into a
 * name through NameAt, so they act on the list as last read. Play and Edit hand the loaded stage
 * to GameController or EditorSession before changing the scene. Import proves a share code on a
 * worker thread, and Update picks up its result on a later frame.
 */
#include "screens/CustomStagesScreen.h"

#include "platform/i18n/Translation.h"
#include "platform/native/Clipboard.h"
#include "platform/render/Label.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/SceneObject.h"
#include "platform/ui/InputField.h"
#include "platform/ui/UiSystem.h"
#include "progress/StageRecords.h"
#include "progress/UserData.h"
#include "puzzle/CustomStages.h"
#include "puzzle/FaultText.h"
#include "puzzle/GameController.h"
#include "puzzle/StageDraft.h"
#include "puzzle/model/StageImport.h"
#include "screens/EditorSession.h"
#include "screens/SceneNames.h"
#include "screens/SceneNavigator.h"
#include "services/Ultility.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <utility>

namespace quorvale {

namespace {

// Static, so the last text outlives the screen object and can be read without one.
std::string& SaidText() {
    static std::string said;
    return said;
}

CustomStages Store() { return CustomStages(Ultility::DataFolder()); }

void LoadScene(const char* name) {
    if (SceneNavigator* navigator = SceneNavigator::Instance()) navigator->LoadScene(name);
}

}  // namespace

const std::string& CustomStagesScreen::Said() { return SaidText(); }

bool CustomStagesScreen::IsOpen() const { return Panel && Panel->ActiveInHierarchy(); }

void CustomStagesScreen::Open(bool enterCode) {
    if (!Panel) return;
    // Given once the page is on the canvas, in the next frame.
    _focusCode = enterCode;
    _page = 0;
    _armedDelete = -1;
    Panel->SetActive(true);
    Say("");
    Refresh();
}

void CustomStagesScreen::Close() {
    if (Panel) Panel->SetActive(false);
}

void CustomStagesScreen::Say(const std::string& text) {
    SaidText() = text;
    if (Message) Message->text = text;
}

std::optional<std::string> CustomStagesScreen::NameAt(int row) const {
    // With four rows, row 2 of page 1 is index 6. A negative row needs its own test, since on a
    // later page it would land on a valid index of the page before.
    const std::size_t at = static_cast<std::size_t>(_page * kRows + row);
    if (row < 0 || at >= _names.size()) return std::nullopt;
    return _names[at];
}

void CustomStagesScreen::Refresh() {
    _names = Store().List();
    // Rounds up: 9 names make (9 + 3) / 4 = 3 pages, and no names still make one.
    const int pages = std::max(1, static_cast<int>((_names.size() + kRows - 1) / kRows));
    // Keeps Page from stepping past either end, and goes back a page when a deletion empties the
    // last one.
    _page = std::clamp(_page, 0, pages - 1);
    for (int i = 0; i < static_cast<int>(Rows.size()); ++i) {
        Row& row = Rows[static_cast<std::size_t>(i)];
        const auto name = NameAt(i);
        if (row.object) row.object->SetActive(name.has_value());
        if (!name) continue;
        if (row.name) row.name->text = *name;
        const int best = StageRecords::CustomBestTimeMs(*name);
        if (row.best) row.best->text = best > 0 ? fmt::format(fmt::runtime(Tr("best {} s")), StageRecords::FormatTime(best))
                                        : Tr("not cleared yet");
        if (row.deleteText) row.deleteText->text = i == _armedDelete ? Tr("Sure?") : "";
    }
    if (PageLabel) PageLabel->text = fmt::format(fmt::runtime(Tr("Page {} of {}")), _page + 1, pages);
    if (EmptyLabel)
        EmptyLabel->text = _names.empty() ? Tr("No stages yet: make one with Make on the title, or enter a code.") : "";
}

void CustomStagesScreen::Page(int step) {
    _page += step;
    // The armed row is an index on the page, so after a page change it would point at another
    // stage.
    _armedDelete = -1;
    Refresh();
}

void CustomStagesScreen::Play(int row) {
    const auto name = NameAt(row);
    if (!name) return;
    std::string error;
    auto stage = Store().Load(*name, error);
    if (!stage) {
        Say(TranslateFault(error));
        return;
    }
    GameController::SetGuestStage(std::make_shared<const StageDataObject>(std::move(*stage)));
    GameController::SetGuestRecord(*name);
    UserData::ShowTitle = false;
    LoadScene(SceneNames::Game);
}

void CustomStagesScreen::Edit(int row) {
    const auto name = NameAt(row);
    if (!name) return;
    std::string error;
    const auto stage = Store().Load(*name, error);
    // Load and FromStage write to the same error, so one message covers both a stage that cannot
    // be read and one that cannot become a draft.
    auto draft = stage ? StageDraft::FromStage(*stage, error) : std::nullopt;
    if (!draft) {
        Say(fmt::format(fmt::runtime(Tr("Cannot edit it: {}")), TranslateFault(error)));
        return;
    }
    EditorSession& session = EditorSession::Get();
    session.draft = std::move(*draft);
    session.name = *name;
    session.message.clear();
    LoadScene(SceneNames::Editor);
}

void CustomStagesScreen::Rename(int row) {
    const auto name = NameAt(row);
    if (!name || !NameField) return;
    const std::string to = NameField->text;
    std::string error;
    if (to.empty()) {
        Say(Tr("Type the new name in the name field first."));
        return;
    }
    if (!Store().Rename(*name, to, error)) {
        Say(fmt::format(fmt::runtime(Tr("Not renamed: {}")), TranslateFault(error)));
        return;
    }
    // The best time moves only after the stage itself is renamed, so a refused name leaves the
    // record where it was.
    StageRecords::MoveCustomRecord(*name, to);
    Say(fmt::format(fmt::runtime(Tr("Renamed to \u201C{}\u201D.")), to));
    Refresh();
}

void CustomStagesScreen::Remove(int row) {
    const auto name = NameAt(row);
    if (!name) return;
    // The first press only arms the row; pressing Delete on a different row moves the arming there
    // instead of deleting.
    if (_armedDelete != row) {
        _armedDelete = row;
        Say(fmt::format(fmt::runtime(Tr("Press Delete again to delete \u201C{}\u201D.")), *name));
        Refresh();
        return;
    }
    // Disarmed before the attempt, so after a failed deletion it takes two presses to try again.
    _armedDelete = -1;
    std::string error;
    if (!Store().Remove(*name, error)) {
        Say(fmt::format(fmt::runtime(Tr("Not deleted: {}")), TranslateFault(error)));
        return;
    }
    StageRecords::ForgetCustomRecord(*name);
    Say(fmt::format(fmt::runtime(Tr("Deleted \u201C{}\u201D.")), *name));
    Refresh();
}

void CustomStagesScreen::Paste() {
    if (CodeField) CodeField->text = Clipboard::GetText().substr(0, 1000);
}

void CustomStagesScreen::Import() {
    // One import at a time: _import stays set until Update has collected the result.
    if (!CodeField || _import) return;
    // The worker gets its own copies of the text and the store, so it reads no field of this
    // object, and later typing does not change what is imported.
    const std::string code = CodeField->text;
    Say(Tr("Proving the stage\u2026"));
    // The proof may take a while on a large board: it runs off the frame.
    _import = std::async(std::launch::async, [code, store = Store()] {
        Imported out;
        std::string name, error;
        out.ok = stages::ImportStageCode(code, store, name, error).has_value();
        out.name = name;
        out.error = error;
        return out;
    });
}

void CustomStagesScreen::Update() {
    if (std::exchange(_focusCode, false) && CodeField)
        if (UiSystem* ui = UiSystem::Current()) ui->Router().FocusField(CodeField);
    if (!_import) return;
    // A zero wait only polls, so the frame is not held up by the proof.
    if (_import->wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        // The window sleeps while nothing moves: it looks again soon while the proof runs.
        Engine::Current()->RequestCheckIn(0.03);
        return;
    }
    const Imported result = _import->get();
    // get() leaves the future without a result, so it is dropped; this also lets the next Import
    // start.
    _import.reset();
    if (result.ok) {
        if (CodeField) CodeField->text.clear();
        Say(fmt::format(fmt::runtime(Tr("Imported as \u201C{}\u201D.")), result.name));
    } else {
        Say(fmt::format(fmt::runtime(Tr("Not imported: {}")), TranslateFault(result.error)));
    }
    Refresh();
}

}  // namespace quorvale
