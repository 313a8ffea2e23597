#include "screens/PlayStatus.h"
#include "platform/i18n/Translation.h"

#include "platform/input/Input.h"
#include "platform/render/Label.h"
#include "platform/runtime/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiSystem.h"
#include "puzzle/GameController.h"
#include "screens/ButtonAssisstant.h"
#include "screens/EditorSession.h"
#include "screens/PauseMenu.h"
#include "screens/SceneNavigator.h"
#include "screens/UiController.h"
#include "services/DailyDate.h"

#include <fmt/format.h>

#include <cmath>

namespace quorvale {

namespace {

// Whether the canvas would let a click reach the screen button now. A button whose panel has not
// been shown yet has not woken: its toolkit button is found on its object.
bool CanPress(const ButtonAssisstant* button) {
    const UiSystem* ui = UiSystem::Current();
    if (!ui) return true;
    const Button* widget = button->GetButton() ? button->GetButton() : button->Object().GetComponent<Button>();
    return widget && ui->CanPress(widget);
}

// A shortcut: the key presses the button, if the key reached the shortcuts and the button can be
// pressed now. True when it did.
bool Shortcut(KeyCode key, ButtonAssisstant* button) {
    if (!button || !Input::GetKeyDown(key) || !CanPress(button)) return false;
    Input::TakeKeyDown(key);
    button->Click();
    return true;
}

}  // namespace

std::string PlayStatus::StageTitle(int stage) {
    if (!GameController::PlaysGuestStage()) return fmt::format(fmt::runtime(Tr("Stage {}")), stage);
    if (const std::string day = GameController::GuestDay(); !day.empty()) return DailyDate::Title(day);
    if (!GameController::GuestRecord().empty()) return GameController::GuestRecord();
    return EditorSession::Get().testing ? Tr("Play-test") : Tr("Shared stage");
}

double PlayStatus::SecondsToNextTenth(double seconds) {
    // "{:.1f}" changes where the time crosses a half tenth.
    const double next = (std::floor(seconds * 10.0 + 0.5) + 0.5) / 10.0;
    return std::max(0.0, next - seconds);
}

void PlayStatus::Update() {
    GameController* game = GameController::Instance();
    if (!game) return;
    if (_stagePlayed == 0) _stagePlayed = game->CurrentStage;

    if (StageLabel) StageLabel->text = StageTitle(_stagePlayed);
    if (CoinsLabel) CoinsLabel->text = fmt::format(fmt::runtime(TrN("\u25CF {} left", "\u25CF {} left", static_cast<unsigned long>(game->TargetCoin() - game->CurrentCoin()))),
                                             game->TargetCoin() - game->CurrentCoin());
    if (TimeLabel) TimeLabel->text = fmt::format("{:.1f} s", game->Timer());
    // While the clock runs, its text is shown as it changes, even when nothing else moves.
    if (game->IsClockRunning())
        if (Engine* engine = Engine::Current()) engine->RequestFrameIn(SecondsToNextTenth(game->Timer()) + 0.001);

    if (Input::GetKeyDown(KeyCode::Escape)) {
        Input::TakeKeyDown(KeyCode::Escape);
        Back();
        return;
    }
    if (!game->IsStarted()) {
        Shortcut(KeyCode::Return, Play);
    } else if (game->State() == GameController::StageState::Cleared) {
        if (!Shortcut(KeyCode::Return, Next)) Shortcut(KeyCode::R, ClearRetry);
    } else if (game->State() == GameController::StageState::Lost) {
        if (!Shortcut(KeyCode::Return, OverRetry)) Shortcut(KeyCode::R, OverRetry);
    } else {
        Shortcut(KeyCode::R, Reset);
    }
}

void PlayStatus::Back() {
    GameController* game = GameController::Instance();
    UiController* ui = UiController::Instance();
    const UiController::Strip strip = ui ? ui->StripShown() : UiController::Strip::Moving;
    if (game && game->IsStarted()) {
        const auto state = game->State();
        if (state != GameController::StageState::Cleared && state != GameController::StageState::Lost) {
            if (Pause) Pause->Open();
            return;
        }
        // After a loss the stage grid slides in beside the result: back from it is the result.
        if (ui && ui->IsGameOver() && strip == UiController::Strip::Level) {
            ui->ShowTitleUI();
            return;
        }
        for (ButtonAssisstant* home : {ClearHome, OverHome})
            if (home && CanPress(home)) {
                home->Click();
                return;
            }
        return;
    }
    switch (strip) {
        case UiController::Strip::Level:
        case UiController::Strip::Setting: ui->ShowTitleUI(); break;
        case UiController::Strip::Title:
            if (SceneNavigator* navigator = SceneNavigator::Instance()) navigator->AskExit();
            break;
        case UiController::Strip::Moving: break;
    }
}

}  // namespace quorvale
