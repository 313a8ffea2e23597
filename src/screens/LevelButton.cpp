#include "screens/LevelButton.h"

#include "screens/UiController.h"

namespace quorvale {

void LevelButton::OnClickButton() { UiController::Instance()->ShowLevelUI(); }

}  // namespace quorvale
