/*
 * Turns the running game into JSON in two ways. One is a snapshot of the whole screen, gathered
 * afresh from the current engine, its systems and the stored progress, with nothing kept between
 * calls. The other is the result of an attempt, which joins the controller's present state to the
 * move list and attempt count held here. Those two grow only through the end-of-frame hook, which
 * attaches a callback to a piece it has not seen before, so a move handled before that hook has
 * run for the piece is not recorded.
 */
#include "app/lib/PlayReport.h"

#include "platform/native/Clipboard.h"
#include "platform/gl/GlRenderer.h"
#include "platform/window/NoticeBar.h"

#include "platform/input/Camera.h"
#include "platform/input/Input.h"
#include "platform/ui/TextLayoutCheck.h"
#include "platform/ui/UiSystem.h"
#include "platform/window/AlertDialog.h"
#include "progress/UserData.h"
#include "puzzle/GameController.h"
#include "screens/CustomStagesScreen.h"
#include "screens/EditorController.h"
#include "screens/EditorSession.h"
#include "screens/SceneNames.h"
#include "services/AdsController.h"
#include "services/HouseAdNetwork.h"

#include <cmath>
#include <limits>

namespace quorvale {

void PlayReport::EndFrame() {
    GameController* game = FindAnyObjectOfType<GameController>();
    Player* player = game ? game->GetPlayer() : nullptr;
    // The remembered pointer keeps this to one join per piece; without it every frame would count
    // an attempt and wipe the moves.
    if (!player || player == _joined) return;
    _joined = player;
    ++_attempts;
    _moves = nlohmann::json::array();
    // The callback captures this report, so the report must still exist whenever the piece handles
    // a move.
    player->OnMoveHandled = [this](Direction move, MoveResult result) {
        _moves.push_back({{"move", std::string(1, DirectionLetter(move))}, {"result", MoveResultName(result)}});
    };
}

// Can be called with no engine at all: the scene name is then empty and the lists taken from the
// engine stay empty. The "text", "board" and "editor" keys are left out entirely when they do not
// apply, so a reader must test for them.
nlohmann::json PlayReport::State() {
    nlohmann::json state;
    Engine* engine = Engine::Current();
    state["scene"] = engine ? engine->ActiveScene().Name() : "";
    nlohmann::json panels = nlohmann::json::array();
    if (engine) {
        for (const auto& object : engine->ActiveScene().Objects()) {
            // Destroyed objects can still be in the scene's list, so they are skipped.
            if (object->IsDestroyed() || object->name != "Canvas") continue;
            for (Transform* child : object->GetTransform().Children()) {
                const SceneObject& panel = child->Object();
                const float x = child->LocalPosition().x;
                // Being active is not enough, as a panel may be parked to one side: at x = 750 it
                // is left out, at x = 0 it is listed. The bounds are strict, so exactly 375 is out
                // too.
                if (panel.ActiveInHierarchy() && x > -375.0f && x < 375.0f) panels.push_back(panel.name);
            }
        }
    }
    state["panels"] = panels;
    // What is drawn above the panels, lowest first.
    nlohmann::json overlays = nlohmann::json::array();
    if (engine) {
        if (const UiSystem* ui = engine->GetSystem<UiSystem>())
            for (const std::string& name : ui->OverlayNames()) overlays.push_back(name);
        // The order of these additions is the stacking order reported, so a new overlay has to be
        // inserted at its own height.
        if (const HouseAdNetwork* ads = engine->GetSystem<HouseAdNetwork>()) {
            if (ads->InlineOnScreen(AdSize::SmartBanner) > 0) overlays.push_back("banner");
            if (ads->InlineOnScreen(AdSize::MediumRectangle) > 0) overlays.push_back("rectangle");
            if (ads->IsFullScreenShowing()) overlays.push_back("interstitial");
        }
        if (const AlertDialog* dialog = engine->GetSystem<AlertDialog>(); dialog && dialog->IsShowing())
            overlays.push_back("dialog");
    }
    state["overlays"] = overlays;
    const NoticeBar* notice = engine ? engine->GetSystem<NoticeBar>() : nullptr;
    state["notice"] = notice ? notice->Text() : "";
    // The texts of the frame last drawn in the window: the smallest font in pixels, the texts
    // that overflowed their boxes at the legible minimum, and every fault of their layout (small,
    // clipped, drawn over another).
    if (const GlRenderer* renderer = engine ? engine->GetSystem<GlRenderer>() : nullptr) {
        const auto& texts = renderer->Widgets().Texts();
        // Kept to two decimals, so 11.237 is reported as 11.24.
        state["text"] = {{"smallest_px", std::round(texts.smallestPixels * 100.0f) / 100.0f},
                         {"smallest", texts.smallest},
                         {"overflowing", texts.overflowing},
                         {"faults", TextLayoutCheck::Faults(texts.placed)},
                         {"drawn", texts.drawn}};
    }
    // Where the board's cells show on the screen (input points, origin bottom-left), and the band
    // of the screen the camera frames them in.
    // Looked for, never made: a dump taken in a scene without a board (the editor) must not
    // leave a stray controller behind to build one.
    const GameController* game = FindAnyObjectOfType<GameController>();
    const Camera* camera = Camera::main();
    if (game && game->Data() && camera) {
        // Starting from the opposite extremes lets the first projected corner replace both.
        glm::vec2 low(std::numeric_limits<float>::max()), high(-std::numeric_limits<float>::max());
        for (const auto* cells : {&game->Data()->Path, &game->Data()->Wall})
            for (const Position& cell : *cells)
                for (const float dx : {-0.5f, 0.5f})
                    for (const float dy : {-0.5f, 1.5f})
                        for (const float dz : {-0.5f, 0.5f}) {
                            // All eight corners of the cell's box are projected, because under a
                            // tilted or perspective camera any of them may be the outermost on
                            // screen. A cell at (2, 0, 3) spans x 1.5 to 2.5, y -0.5 to 1.5 and z
                            // 2.5 to 3.5.
                            const glm::vec3 at = camera->WorldToScreenPoint({cell.x + dx, cell.y + dy, cell.z + dz});
                            low = glm::min(low, glm::vec2(at));
                            high = glm::max(high, glm::vec2(at));
                        }
        const float width = static_cast<float>(Input::screenWidth()), height = static_cast<float>(Input::screenHeight());
        // Held as fractions of the screen in the order left, bottom, width, height, and turned
        // into two corners below: (0, 0.2, 1, 0.6) on a 750 by 1000 screen gives (0, 200, 750,
        // 800).
        const glm::vec4 area = camera->viewArea;
        state["board"] = {{"screen", {width, height}},
                          {"bounds", {low.x, low.y, high.x, high.y}},
                          {"band", {area.x * width, area.y * height, (area.x + area.z) * width, (area.y + area.w) * height}}};
    }
    state["current_stage"] = UserData::GetCurrentStage();
    state["switches"] = {{"sound", UserData::GetSound()}, {"music", UserData::GetMusic()}, {"vibrate", UserData::GetVibrate()}};
    nlohmann::json events = nlohmann::json::array();
    if (AdsController* ads = AdsController::Instance())
        for (const auto& event : ads->LoggedEvents()) events.push_back(event);
    state["events"] = events;
    state["clipboard"] = Clipboard::LastText();
    state["your_stages_message"] = CustomStagesScreen::Said();
    if (engine && engine->ActiveScene().Name() == SceneNames::Editor) {
        const EditorSession& editor = EditorSession::Get();
        state["editor"] = {{"proof", EditorController::ProofShown()},
                           {"message", editor.message},
                           {"name", editor.name},
                           {"code", editor.lastCode},
                           {"cursor", {editor.cursorX, editor.cursorZ}},
                           {"coins", editor.draft.Count(StageDraft::Paint::Coin)}};
    }
    return state;
}

// Reads the board as it stands at the call, so it has to be taken while the scene is still loaded.
// Without a controller the numbers are zero and the piece is null, but every key is present.
nlohmann::json PlayReport::Summary() const {
    nlohmann::json report;
    const GameController* game = FindAnyObjectOfType<GameController>();
    const bool hasBoard = game && game->Data() != nullptr;
    // Preparing stands in when there is no board, so neither cleared nor lost can be true below.
    const auto state = hasBoard ? game->State() : GameController::StageState::Preparing;
    const bool cleared = state == GameController::StageState::Cleared;
    const bool lost = state == GameController::StageState::Lost;
    report["outcome"] = !hasBoard ? "no-board" : cleared ? "cleared" : lost ? "lost" : "undecided";
    report["coins"] = game ? game->CurrentCoin() : 0;
    report["target"] = game ? game->TargetCoin() : 0;
    // Rounded in double, because a float rounded to thousandths would print with stray digits once
    // widened for the JSON.
    report["time"] = game ? std::round(static_cast<double>(game->Timer()) * 1000.0) / 1000.0 : 0.0;
    const Player* player = game ? game->GetPlayer() : nullptr;
    if (player) {
        const glm::vec3 at = player->GetTransform().LocalPosition();
        // A piece caught between cells is reported on the nearest one: x = 2.6 becomes 3.
        report["piece"] = {std::lround(at.x), std::lround(at.z)};
    } else {
        report["piece"] = nullptr;
    }
    nlohmann::json walls = nlohmann::json::array();
    if (game)
        for (const auto& [x, z] : game->WallsAdded()) walls.push_back({std::lround(x), std::lround(z)});
    report["walls_added"] = walls;
    // Null unless the stage was cleared, so a rating held in the shared UserData is not reported
    // for a lost or unfinished board.
    report["rating"] = cleared ? nlohmann::json(UserData::Rating) : nlohmann::json(nullptr);
    report["attempts"] = _attempts;
    report["moves"] = _moves;
    return report;
}

}  // namespace quorvale
