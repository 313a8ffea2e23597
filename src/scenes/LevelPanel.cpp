#include "platform/runtime/SceneObject.h"
#include "scenes/PanelKit.h"
#include "scenes/Panels.h"
#include "screens/UiController.h"

namespace quorvale {

using namespace panelkit;

void BuildLevelPanel(UiController& ui, SceneObject& canvas) {
    ui.Level = Group(canvas, "LevelPanel", false);
    ui.Level.front()->GetTransform().localPosition.x = UiController::MOVE_DISTANCE;
}

}  // namespace quorvale
