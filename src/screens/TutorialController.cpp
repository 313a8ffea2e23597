#include "screens/TutorialController.h"

namespace quorvale {

void TutorialController::Next() {
    SetShown(Gesture, _idx, false);
    SetShown(Texture, _idx, false);
    ++_idx;
    if (_idx < static_cast<int>(Gesture.size())) {
        SetShown(Gesture, _idx, true);
        SetShown(Texture, _idx, true);
    }
}

void TutorialController::Hide() { Object().SetActive(false); }

void TutorialController::SetShown(const std::vector<SceneObject*>& items, int index, bool shown) {
    // Slides after the last step keep counting; there is nothing left to show or hide for them.
    if (index >= 0 && index < static_cast<int>(items.size()) && items[static_cast<std::size_t>(index)])
        items[static_cast<std::size_t>(index)]->SetActive(shown);
}

}  // namespace quorvale
