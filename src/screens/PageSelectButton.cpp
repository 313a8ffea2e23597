#include "screens/PageSelectButton.h"

#include "screens/LevelController.h"

namespace quorvale {

void PageSelectButton::OnClickButton() {
    LevelController* levels = LevelController::Instance();
    if (!levels) return;
    if (Type == Direction::Left)
        levels->MoveLeft();
    else
        levels->MoveRight();
}

}  // namespace quorvale
