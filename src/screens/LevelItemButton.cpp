#include "screens/LevelItemButton.h"

#include "screens/DailyStageButton.h"

#include "core/Stage.h"
#include "platform/render/Label.h"
#include "platform/runtime/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Sprite.h"
#include "progress/StageRecords.h"
#include "progress/UserData.h"
#include "puzzle/GameController.h"
#include "screens/LevelController.h"
#include "screens/SpriteShade.h"

#include <fmt/format.h>

#include <string>

namespace quorvale {

void LevelItemButton::UpdateValue(int level) {
    // The holder of a waiting page may not have been active yet, so the button may not have woken.
    if (!_button) _button = Object().GetComponent<Button>();
    if (!_sprite) _sprite = Object().GetComponent<Sprite>();
    if (!_levelLbl) _levelLbl = Object().GetComponentInChildren<Label>();

    _status = UserData::GetStageStatus(level);
    // A stage once cleared is open, whatever an older store says of it.
    if (_status == static_cast<int>(StageStatus::Locked) && UserData::GetStageIsClear(level) == 1)
        _status = static_cast<int>(StageStatus::Open);
    if (_status != static_cast<int>(StageStatus::Locked))
        EnableButton();
    else
        DisableButton();
    _level = level;
    // The current stage's tile has the focus when the grid opens.
    if (_button) _button->isDefault = _status == static_cast<int>(StageStatus::Current);
    const std::string look = "level_item_" + std::to_string(_status);
    if (_sprite) _sprite->spriteName = look;
    if (_levelLbl) _levelLbl->text = std::to_string(level);
    if (Rate) {
        const bool cleared = UserData::GetStageIsClear(level) == 1;
        Rate->Object().SetActive(cleared);
        if (cleared) Rate->spriteName = "level_rate_" + std::to_string(UserData::GetStageRate(level));
    }
    const int best = StageRecords::BestTimeMs(level);
    if (Best) Best->text = best > 0 ? StageRecords::FormatTime(best) + " s" : "";
    if (Limit)
        Limit->text = best > 0 ? fmt::format("\u2605\u2605\u2605\u2264{} s", GameController::ThreeStarSeconds(level)) : "";
    if (Hinted) Hinted->Object().SetActive(StageRecords::WasHinted(level));
    UpdateButtonSprite(_sprite ? _sprite->spriteName : look);
}

void LevelItemButton::LateUpdate() { ShadeByState(_button, _sprite); }

void LevelItemButton::OnClickButton() {
    // A shipped stage chosen on the grid ends a daily stage chosen there.
    DailyStageButton::Leave();
    UserData::ChooseStage(_level);
    if (LevelController* levels = LevelController::Instance()) levels->ShowLoadingUI();
}

}  // namespace quorvale
