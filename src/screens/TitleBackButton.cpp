/*
 * A press asks the one UiController to bring the title back.
 */
#include "screens/TitleBackButton.h"

#include "screens/UiController.h"

namespace quorvale {

void TitleBackButton::OnClickButton() { UiController::Instance()->ShowTitleUI(); }

}  // namespace quorvale
