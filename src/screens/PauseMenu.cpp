/*
 * Shows and hides a panel whose own active flag is the open state; without one, IsOpen is false.
 */
#include "screens/PauseMenu.h"

#include "platform/runtime/SceneObject.h"

namespace quorvale {

void PauseMenu::Open() {
    if (Panel) Panel->SetActive(true);
}

void PauseMenu::Close() {
    if (IsOpen()) Panel->SetActive(false);
}

bool PauseMenu::IsOpen() const { return Panel && Panel->ActiveSelf(); }

}  // namespace quorvale
