#include "screens/PlayStatus.h"

#include "platform/input/Input.h"
#include "platform/render/Label.h"
#include "platform/ui/UiSystem.h"
#include "puzzle/GameController.h"
#include "screens/ButtonAssisstant.h"

#include <fmt/format.h>

namespace quorvale {

namespace {
void Press(ButtonAssisstant* button) {
    if (button) button->Click();
}
}  // namespace

void PlayStatus::Update() {
    GameController* game = GameController::Instance();
    if (!game) return;
    if (_stagePlayed == 0) _stagePlayed = game->CurrentStage;

    UiSystem* ui = UiSystem::Current();
    // Arrows walk the buttons on the title and the result panels; from the play button on they are
    // the board's (an early arrow while the board rises must not move the focus either).
    const bool decided = game->State() == GameController::StageState::Cleared ||
                         game->State() == GameController::StageState::Lost;
    if (ui) ui->arrowKeys = !game->IsStarted() || decided;
    const bool typing = ui && ui->IsTyping();
    // A key the canvas took this frame (Return on a focused button) is not also a shortcut.
    const auto pressed = [&](KeyCode key) { return !typing && Input::GetKeyDown(key) && !(ui && ui->UsedKey(key)); };

    if (StageLabel) StageLabel->text = fmt::format("Stage {}", _stagePlayed);
    if (CoinsLabel) CoinsLabel->text = fmt::format("\u25CF {} left", game->TargetCoin() - game->CurrentCoin());
    if (TimeLabel) TimeLabel->text = fmt::format("{:.1f} s", game->Timer());

    const bool enter = pressed(KeyCode::Return);
    const bool retry = pressed(KeyCode::R);
    if (!game->IsStarted()) {
        if (enter) Press(Play);
    } else if (game->State() == GameController::StageState::Cleared) {
        if (enter) Press(Next);
        else if (retry) Press(ClearRetry);
    } else if (game->State() == GameController::StageState::Lost) {
        if (enter || retry) Press(OverRetry);
    } else if (retry) {
        Press(Reset);
    }
}

}  // namespace quorvale
