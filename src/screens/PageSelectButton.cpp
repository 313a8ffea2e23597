/*
 * Turns the page the way the arrow's Type points and shades its picture each frame; without a
 * LevelController a click does nothing.
 */
#include "screens/PageSelectButton.h"

#include "screens/LevelController.h"
#include "screens/SpriteShade.h"

namespace quorvale {

void PageSelectButton::LateUpdate() { ShadeByState(_button, _sprite); }

void PageSelectButton::OnClickButton() {
    LevelController* levels = LevelController::Instance();
    if (!levels) return;
    if (Type == Direction::Left)
        levels->MoveLeft();
    else
        levels->MoveRight();
}

}  // namespace quorvale
