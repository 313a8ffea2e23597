/*
 * Runs the stage editor: pointer and keys change the draft kept in EditorSession, and the board,
 * cursor and text lines are redrawn from it. A change to the draft goes through Edited, which asks
 * the proof runner for a new result and drops the one shown. Update polls the runner and has
 * ShowProof write a changed result; ShowProof also writes the session's message, while Refresh
 * draws the board. The session outlives the scene, so the draft, cursor and tool survive a
 * play-test. PlayTest, Save and CopyCode turn the draft into a stage with ToStage.
 */
#include "screens/EditorController.h"

#include "platform/i18n/Translation.h"
#include "platform/input/Input.h"
#include "platform/native/Clipboard.h"
#include "platform/render/CanvasLayout.h"
#include "platform/render/Label.h"
#include "platform/runtime/Engine.h"
#include "platform/ui/Sprite.h"
#include "progress/UserData.h"
#include "puzzle/CustomStages.h"
#include "puzzle/FaultText.h"
#include "puzzle/GameController.h"
#include "puzzle/StageCode.h"
#include "screens/EditorSession.h"
#include "screens/SceneNames.h"
#include "screens/SceneNavigator.h"
#include "services/Ultility.h"

#include <fmt/format.h>

#include <cmath>

namespace quorvale {

namespace {

using Paint = StageDraft::Paint;

std::string& ProofLine() {
    static std::string line;
    return line;
}

const char* PaintName(Paint paint) {
    switch (paint) {
        case Paint::Floor: return Tr("Floor");
        case Paint::Coin: return Tr("Coin");
        case Paint::Rock: return Tr("Rock");
        case Paint::Portal: return Tr("Portal");
        case Paint::Start: return Tr("Start");
        case Paint::Empty: return Tr("Erase");
    }
    return "";
}

// Without a navigator the engine loads the scene directly, so the editor can still be left.
void LoadEditorScene(const char* name) {
    if (SceneNavigator* navigator = SceneNavigator::Instance())
        navigator->LoadScene(name);
    else
        Engine::Current()->LoadScene(name);
}

const char* MoveArrow(stages::Move move) {
    switch (DirectionLetter(move)) {
        case 'L': return "\u2190";
        case 'U': return "\u2191";
        case 'R': return "\u2192";
        default: return "\u2193";
    }
}

// The floor's colour, a little lighter or darker by its kind.
glm::vec4 FloorColour(BlockType kind) {
    // The kinds cycle through three shades: Tile_1 gives 0.9, the next 0.95, the one after 1.0,
    // and the fourth 0.9 again.
    const float shade = 0.9f + 0.1f * static_cast<float>((kind - Tile_1) % 3) / 2.0f;
    return {0.96f * shade, 0.88f * shade, 0.72f * shade, 1.0f};
}

}  // namespace

void EditorController::Start() {
    EditorSession& session = EditorSession::Get();
    if (session.testing) {
        // Back from a play-test: the run's own guest stage (if any) comes back.
        session.testing = false;
        // PlayTest put the draft in as the guest stage; this undoes it, also when there was no
        // guest stage before and the pointer is empty.
        GameController::SetGuestStage(session.guestBefore);
        session.guestBefore.reset();
    }
    // The arrows move the cursor here, not the buttons' focus.
    Input::ClaimArrows(true);
    // Created before Edited, which requests the first proof only when a runner exists.
    _proof = std::make_unique<StageProofRunner>();
    Edited();
}

void EditorController::OnDestroy() {
    // Gives the arrows back to the buttons' focus for the scene that follows.
    Input::ClaimArrows(false);
    _proof.reset();
}

std::string EditorController::ProofShown() { return ProofLine(); }

std::optional<std::pair<int, int>> EditorController::CellAt(glm::vec2 canvas) const {
    // Origin is the centre of the corner cell of the ring round the board, so adding half a cell
    // and flooring picks the nearest centre, and the 1 taken off skips the ring. With a CellSide
    // of 40, 130 units from Origin give floor(3.75) - 1 = 2, and 10 units give -1, which Inside
    // rejects.
    const int x = static_cast<int>(std::floor((canvas.x - Origin.x) / CellSide + 0.5f)) - 1;
    const int z = static_cast<int>(std::floor((canvas.y - Origin.y) / CellSide + 0.5f)) - 1;
    if (!StageDraft::Inside(x, z)) return std::nullopt;
    return std::pair{x, z};
}

void EditorController::Update() {
    EditorSession& session = EditorSession::Get();
    // The pointer paints the chosen thing on the cell pressed, and on every cell it is dragged over.
    const CanvasLayout layout(static_cast<float>(Input::screenWidth()), static_cast<float>(Input::screenHeight()));
    if (Input::GetButtonDown("Fire1")) {
        _dragCell = CellAt(layout.ToCanvas(Input::pointerPosition()));
        // A press off the board leaves _dragCell empty, and the drag branch below then ignores the
        // pointer until a new press.
        if (_dragCell) {
            session.cursorX = _dragCell->first;
            session.cursorZ = _dragCell->second;
            PaintAt(_dragCell->first, _dragCell->second, session.tool);
        }
    } else if (Input::GetButton("Fire1") && _dragCell) {
        const auto cell = CellAt(layout.ToCanvas(Input::pointerPosition()));
        // Painting happens on entering a cell; holding still on it does not paint it again.
        if (cell && cell != _dragCell) {
            _dragCell = cell;
            session.cursorX = cell->first;
            session.cursorZ = cell->second;
            PaintAt(cell->first, cell->second, session.tool);
        }
    } else if (!Input::GetButton("Fire1")) {
        _dragCell.reset();
    }

    struct Step {
        KeyCode key;
        int dx, dz;
    };
    bool moved = false;
    for (const Step& step : {Step{KeyCode::Left, -1, 0}, Step{KeyCode::Right, 1, 0}, Step{KeyCode::Up, 0, 1},
                             Step{KeyCode::Down, 0, -1}})
        if (Input::TakeKeyDown(step.key)) {
            const int x = session.cursorX + step.dx, z = session.cursorZ + step.dz;
            if (StageDraft::Inside(x, z)) {
                session.cursorX = x;
                session.cursorZ = z;
                moved = true;
            }
        }
    const std::pair<KeyCode, Paint> paints[] = {{KeyCode::Digit1, Paint::Floor}, {KeyCode::Digit2, Paint::Coin},
                                                {KeyCode::Digit3, Paint::Rock},   {KeyCode::Digit4, Paint::Portal},
                                                {KeyCode::Digit5, Paint::Start},  {KeyCode::Backspace, Paint::Empty},
                                                {KeyCode::Delete, Paint::Empty}};
    for (const auto& [key, paint] : paints)
        if (Input::TakeKeyDown(key)) {
            // The digits also set the current tool; Backspace and Delete erase the cursor's cell
            // and leave the tool as it was.
            if (paint != Paint::Empty) Choose(paint);
            PaintAt(session.cursorX, session.cursorZ, paint);
        }
    if (Input::TakeKeyDown(KeyCode::Digit6)) NextKind();
    if (Input::TakeKeyDown(KeyCode::H)) PaintAt(session.cursorX, session.cursorZ, session.tool);
    if (Input::TakeKeyDown(KeyCode::R)) {
        const Paint order[] = {Paint::Floor, Paint::Coin, Paint::Rock, Paint::Portal, Paint::Start, Paint::Empty};
        std::size_t at = 0;
        while (at < std::size(order) && order[at] != session.tool) ++at;
        // Wraps round: from Empty at index 5, (5 + 1) % 6 is 0, which is Floor.
        Choose(order[(at + 1) % std::size(order)]);
    }
    if (Input::TakeKeyDown(KeyCode::Z)) Undo();
    if (Input::TakeKeyDown(KeyCode::Y)) Redo();
    if (Input::TakeKeyDown(KeyCode::C)) CopyCode();
    if (Input::TakeKeyDown(KeyCode::P)) PlayTest();
    if (Input::TakeKeyDown(KeyCode::Escape)) Back();
    // Painting redraws through Edited; a bare cursor move has to ask for it.
    if (moved) Refresh();

    if (_proof) {
        // The window sleeps while nothing moves: it looks again soon while the proof runs.
        if (_proof->Searching()) Engine::Current()->RequestCheckIn(0.03);
        auto latest = _proof->Latest();
        // Latest is asked each frame, so the lines are rebuilt only when the kind, the moves or
        // the fault differ. An edit empties _shown, so the next result is shown even if it equals
        // the one before.
        if (latest && (!_shown || latest->kind != _shown->kind || latest->clear != _shown->clear ||
                       latest->fault != _shown->fault)) {
            _shown = std::move(latest);
            ShowProof();
        }
    }
}

void EditorController::Choose(Paint paint) {
    EditorSession::Get().tool = paint;
    Refresh();
}

void EditorController::PaintAt(int x, int z, Paint paint) {
    EditorSession& session = EditorSession::Get();
    // Apply reports whether the draft changed; when it did not, no new proof is started and the
    // one shown stays.
    if (session.draft.Apply(x, z, paint, session.kind)) Edited();
}

void EditorController::NextKind() {
    EditorSession& session = EditorSession::Get();
    // Tile_15 is followed by Tile_1. Stepping the kind also switches the tool to Floor, so the
    // next stroke uses it.
    session.kind = session.kind >= Tile_15 ? Tile_1 : static_cast<BlockType>(session.kind + 1);
    session.tool = Paint::Floor;
    Refresh();
}

void EditorController::Undo() {
    if (EditorSession::Get().draft.Undo()) Edited();
}

void EditorController::Redo() {
    if (EditorSession::Get().draft.Redo()) Edited();
}

void EditorController::ToggleLinks() {
    StageDraft& draft = EditorSession::Get().draft;
    const bool changed = draft.SetLinks(draft.LinkMode() == StageDraft::Links::Pairs ? StageDraft::Links::Chain
                                                                                     : StageDraft::Links::Pairs);
    if (changed) Edited();
}

void EditorController::ToggleClear() {
    EditorSession::Get().showClear = !EditorSession::Get().showClear;
    // Only the text changes here, not the draft, so the proof already shown is kept.
    ShowProof();
}

// The old message and result speak of the draft before the change, so both go. _shown has to be
// emptied before ShowProof, which then says it is searching until the next result comes in.
void EditorController::Edited() {
    EditorSession::Get().message.clear();
    if (_proof) _proof->Request(EditorSession::Get().draft.ToStage());
    _shown.reset();
    ShowProof();
    Refresh();
}

void EditorController::ShowProof() {
    const EditorSession& session = EditorSession::Get();
    std::string text = _shown ? ProofText(*_shown) : Tr("Searching\u2026");
    // Replaces the fault with a direct hint when the start cell is what is missing.
    if (_shown && _shown->kind == StageProofResult::Kind::Refused && session.draft.Count(Paint::Start) == 0)
        text = Tr("Not playable yet: paint the start (5).");
    // Stored even when there is no Proof label, because ProofShown reads it from here.
    ProofLine() = text;
    if (Proof) Proof->text = text;
    if (ClearLine) {
        std::string clear;
        if (_shown && _shown->kind == StageProofResult::Kind::Clearable) {
            if (session.showClear) {
                // Arrows, not letters: they read the same in every language.
                std::string moves;
                for (stages::Move move : _shown->clear) {
                    if (!moves.empty()) moves += ' ';
                    moves += MoveArrow(move);
                }
                clear = fmt::format(fmt::runtime(Tr("Shortest clear: {}")), moves);
            } else {
                clear = Tr("Show clear lists its moves.");
            }
        }
        ClearLine->text = clear;
    }
    // The message reaches its label only here, so the methods that set session.message call
    // ShowProof afterwards.
    if (Message) Message->text = session.message;
}

void EditorController::Refresh() {
    const EditorSession& session = EditorSession::Get();
    const StageDraft& draft = session.draft;
    // Walls are not painted: they come out of ToStage, so the draft is converted on each redraw.
    const StageDataObject stage = draft.ToStage();
    // Cells covers the board plus a ring one cell wide on each side, row by row.
    constexpr int kRingWidth = StageDraft::kWidth + 2;
    std::vector<bool> wall(Cells.size(), false);
    for (const Position& p : stage.Wall) {
        // Wall positions count from the ring's corner, while draft cells count from the board's: a
        // wall at (1, 1) lies on draft cell (0, 0).
        const int at = static_cast<int>(p.z) * kRingWidth + static_cast<int>(p.x);
        if (at >= 0 && static_cast<std::size_t>(at) < wall.size()) wall[static_cast<std::size_t>(at)] = true;
    }
    for (std::size_t i = 0; i < Cells.size(); ++i) {
        CellView& view = Cells[i];
        if (!view.sprite || !view.glyph) continue;
        // Index kRingWidth + 1 is the second cell of the second row, which gives x = 1 - 1 = 0 and
        // z = 1 - 1 = 0.
        const int x = static_cast<int>(i) % kRingWidth - 1, z = static_cast<int>(i) / kRingWidth - 1;
        // Reset first, since the cases below set only what they need: a coin that was erased would
        // otherwise keep its glyph.
        view.glyph->text.clear();
        view.glyph->color = {0.16f, 0.2f, 0.3f, 1.0f};
        if (!StageDraft::Inside(x, z)) {
            view.sprite->tint = wall[i] ? glm::vec4{0.32f, 0.35f, 0.45f, 1.0f} : glm::vec4{1, 1, 1, 0.0f};
            continue;
        }
        const StageDraft::Cell& cell = draft.At(x, z);
        switch (cell.paint) {
            case Paint::Empty:
                view.sprite->tint = wall[i] ? glm::vec4{0.32f, 0.35f, 0.45f, 1.0f} : glm::vec4{0.8f, 0.84f, 0.9f, 0.45f};
                break;
            case Paint::Floor: view.sprite->tint = FloorColour(cell.kind); break;
            case Paint::Coin:
                view.sprite->tint = FloorColour(cell.kind);
                view.glyph->text = "\u25CF";
                view.glyph->color = {0.95f, 0.7f, 0.1f, 1.0f};
                break;
            case Paint::Rock:
                view.sprite->tint = FloorColour(cell.kind);
                view.glyph->text = "\u25A0";
                view.glyph->color = {0.45f, 0.42f, 0.4f, 1.0f};
                break;
            case Paint::Portal:
                // A portal on floor is paler: its floor falls once the piece has left it.
                view.sprite->tint = cell.floorUnder ? glm::vec4{0.72f, 0.6f, 0.93f, 1.0f} : glm::vec4{0.55f, 0.4f, 0.85f, 1.0f};
                view.glyph->text = fmt::format("{}\u203A{}", draft.PortalNumber(x, z), draft.PortalTarget(x, z));
                view.glyph->color = {1, 1, 1, 1};
                break;
            case Paint::Start:
                view.sprite->tint = {0.55f, 0.85f, 0.6f, 1.0f};
                view.glyph->text = Tr("S");
                break;
        }
    }
    // The inverse of CellAt: the 1 added puts the ring back in.
    if (Cursor) Cursor->position = Origin + CellSide * glm::vec2(session.cursorX + 1, session.cursorZ + 1);
    if (ToolName) {
        const std::string tool =
            session.tool == Paint::Floor
                ? fmt::format(fmt::runtime(Tr("Floor, kind {}")), session.kind - Tile_1 + 1)
                : std::string(PaintName(session.tool));
        ToolName->text = fmt::format(fmt::runtime(Tr("Painting: {}  \u00B7  links: {}")), tool,
                                     draft.LinkMode() == StageDraft::Links::Pairs ? Tr("pairs") : Tr("chain"));
    }
}

void EditorController::PlayTest() {
    EditorSession& session = EditorSession::Get();
    // Only a refusal stops the test; a stage still being searched can be played.
    if (_shown && _shown->kind == StageProofResult::Kind::Refused) {
        session.message = Tr("Mend the stage before playing it.");
        ShowProof();
        return;
    }
    session.testing = true;
    // Kept in the session because this controller goes with its scene; Start puts it back after
    // the test.
    session.guestBefore = GameController::CurrentGuestStage();
    GameController::SetGuestStage(std::make_shared<const StageDataObject>(session.draft.ToStage()));
    UserData::ShowTitle = false;
    LoadEditorScene(SceneNames::Game);
}

void EditorController::Save() {
    EditorSession& session = EditorSession::Get();
    const CustomStages store(Ultility::DataFolder());
    // A valid name is kept, so later saves go to the same stage. Otherwise the lowest free number
    // is taken: with "my stage 1" and "my stage 3" stored, the name is "my stage 2".
    if (session.name.empty() || CustomStages::NameProblem(session.name)) {
        const std::vector<std::string> taken = store.List();
        for (int n = 1;; ++n) {
            std::string name = fmt::format(fmt::runtime(Tr("my stage {}")), n);
            // A translation that makes no valid name (letters outside the names' set) gives way.
            if (CustomStages::NameProblem(name)) name = fmt::format("my stage {}", n);
            if (std::find(taken.begin(), taken.end(), name) == taken.end()) {
                session.name = std::move(name);
                break;
            }
        }
    }
    std::string error;
    session.message = store.Save(session.name, session.draft.ToStage(), error)
                          ? fmt::format(fmt::runtime(Tr("Saved as \u201C{}\u201D.")), session.name)
                          : fmt::format(fmt::runtime(Tr("Not saved: {}")), TranslateFault(error));
    ShowProof();
}

void EditorController::CopyCode() {
    EditorSession& session = EditorSession::Get();
    // An edit empties _shown, so no code is given out until Update has set it again to a clearable
    // result.
    if (!_shown || _shown->kind != StageProofResult::Kind::Clearable) {
        session.message = Tr("Only a stage proven clearable gets a share code.");
        ShowProof();
        return;
    }
    std::string error;
    const auto code = EncodeStageCode(session.draft.ToStage(), error);
    if (!code) {
        session.message = fmt::format(fmt::runtime(Tr("No share code: {}")), TranslateFault(error));
    } else {
        session.lastCode = *code;
        // A code runs to a hundred characters and more, past the line: the copied one is shown by
        // its ends. Without a clipboard the whole code is the only way to pass it on.
        const bool copied = Clipboard::SetText(*code);
        // A copied code of 120 characters shows its first 10, an ellipsis and its last 6; one of
        // 24 or fewer is shown whole.
        const std::string shown =
            copied && code->size() > 24 ? code->substr(0, 10) + "\u2026" + code->substr(code->size() - 6) : *code;
        session.message = fmt::format(fmt::runtime(copied ? Tr("Share code copied: {}") : Tr("Share code: {}")), shown);
    }
    ShowProof();
}

// The session is not touched, so the draft remains there after the editor is left.
void EditorController::Back() {
    UserData::ShowTitle = true;
    LoadEditorScene(SceneNames::Game);
}

}  // namespace quorvale
