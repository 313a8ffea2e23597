/*
 * Brings up the stage selection through the UiController, if there is one.
 */
#include "screens/LevelButton.h"

#include "screens/UiController.h"

namespace quorvale {

void LevelButton::OnClickButton() {
    if (UiController* ui = UiController::Instance()) ui->ShowLevelUI();
}

}  // namespace quorvale
