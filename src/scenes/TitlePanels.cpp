#include "platform/runtime/SceneObject.h"
#include "scenes/PanelKit.h"
#include "scenes/Panels.h"
#include "screens/UiController.h"

namespace quorvale {

using namespace panelkit;

void BuildTitlePanels(UiController& ui, SceneObject& canvas) {
    ui.Title = Group(canvas, "TitlePanel", false);
    ui.Setting = Group(canvas, "SettingPanel", false);
    ui.Setting.front()->GetTransform().localPosition.x = -UiController::MOVE_DISTANCE;

    SceneObject& title = *ui.Title.front();
    Card(title, {375, 800}, {660, 600});
    Text(title, "Quorvale", {375, 1010}, 110, {1.0f, 0.5f, 0.22f, 1.0f});
    Text(title, "Slide the piece until something stops it. Every tile you leave falls away.", {375, 850}, 34);
    Text(title, "Collect every coin to clear the stage.", {375, 740}, 34);
    Text(title, "Press Enter to play", {375, 590}, 44, kBlue);
}

}  // namespace quorvale
