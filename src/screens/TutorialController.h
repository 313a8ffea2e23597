#pragma once
// The step-by-step hints of the first stage: one gesture hint and one text per step.
#include "platform/runtime/Singleton.h"

#include <vector>

namespace quorvale {

class TutorialController : public Singleton<TutorialController> {
public:
    std::vector<SceneObject*> Gesture;
    std::vector<SceneObject*> Texture;

    // Hides the current step and shows the next; after the last step nothing is shown.
    void Next();
    // Hides the whole tutorial panel.
    void Hide();

    int Step() const { return _idx; }

private:
    static void SetShown(const std::vector<SceneObject*>& items, int index, bool shown);

    int _idx = 0;
};

}  // namespace quorvale
