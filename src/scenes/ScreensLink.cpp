/*
 * Forwards the calls of the play logic to UiController or TutorialController. The controller is
 * looked up afresh on every call and no pointer is kept, so a call made while there is no instance
 * does nothing instead of dereferencing null.
 */
#include "scenes/ScreensLink.h"

#include "screens/TutorialController.h"
#include "screens/UiController.h"

namespace quorvale {

void ScreensLink::ShowGameUI() {
    if (UiController* ui = UiController::Instance()) ui->ShowGameUI();
}

void ScreensLink::ShowTutorial() {
    if (UiController* ui = UiController::Instance()) ui->ShowTutorial();
}

void ScreensLink::ShowClearUI() {
    if (UiController* ui = UiController::Instance()) ui->ShowClearUI();
}

void ScreensLink::ShowGameOverUI() {
    if (UiController* ui = UiController::Instance()) ui->ShowGameOverUI();
}

void ScreensLink::NextTutorialStep() {
    if (TutorialController* tutorial = TutorialController::Instance()) tutorial->Next();
}

void ScreensLink::HideTutorial() {
    if (TutorialController* tutorial = TutorialController::Instance()) tutorial->Hide();
}

}  // namespace quorvale
