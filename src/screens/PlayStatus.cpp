#include "screens/PlayStatus.h"

#include "platform/input/Input.h"
#include "platform/render/Label.h"
#include "platform/ui/UiSystem.h"
#include "progress/UserData.h"
#include "puzzle/GameController.h"
#include "screens/SceneNames.h"
#include "screens/SceneNavigator.h"

#include <fmt/format.h>

namespace quorvale {

std::string PlayStatus::StarText(int stars) {
    std::string text;
    for (int i = 0; i < 3; ++i) text += i < stars ? "\u2605" : "\u2606";
    return text;
}

void PlayStatus::Update() {
    GameController* game = GameController::Instance();
    if (!game) return;
    if (_stagePlayed == 0) _stagePlayed = game->CurrentStage;
    // Return that pressed a focused button (a stage tile, say) is not also the play key.
    const UiSystem* canvas = UiSystem::Current();
    const bool enter = Input::GetKeyDown(KeyCode::Return) && !(canvas && canvas->UsedKey(KeyCode::Return));
    // On the title, Enter is the play button.
    if (enter && !game->IsStarted()) game->StartGame();

    if (StageLabel) StageLabel->text = fmt::format("Stage {}", _stagePlayed);
    if (CoinsLabel) CoinsLabel->text = fmt::format("\u25CF {} left", game->TargetCoin() - game->CurrentCoin());
    if (TimeLabel) TimeLabel->text = fmt::format("{:.1f} s", game->Timer());
    if (ClearStars) ClearStars->text = StarText(UserData::Rating);
    if (ClearTime) ClearTime->text = fmt::format("Stage {} in {:.2f} s", _stagePlayed, UserData::PlayTime);
    if (OverTime) OverTime->text = fmt::format("Stage {} after {:.2f} s", _stagePlayed, UserData::PlayTime);

    if (!game->IsGameClear()) return;
    if (enter) {
        // The next attempt: after a clear the current stage has already moved on.
        if (SceneNavigator* navigator = SceneNavigator::Instance()) navigator->LoadScene(SceneNames::Game);
    } else if (Input::GetKeyDown(KeyCode::R)) {
        Retry();
    }
}

void PlayStatus::Retry() {
    // The stage just played becomes current again, also after clearing the last stage (lowering
    // the current stage by one would then start the one before it).
    UserData::SetStageStatus(_stagePlayed, 2);
    UserData::SetCurrentStage(_stagePlayed);
    if (SceneNavigator* navigator = SceneNavigator::Instance()) navigator->LoadScene(SceneNames::Game);
}

}  // namespace quorvale
