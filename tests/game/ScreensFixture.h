#pragma once
// A game scene with the navigator that buttons load scenes through, and ways to reach the buttons
// of its panels by name.
#include "game/GameHarness.h"
#include "platform/runtime/SceneObject.h"
#include "platform/ui/Button.h"
#include "screens/SceneNavigator.h"
#include "screens/UiController.h"
#include "services/AdsController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvale::test {

// One cell right of the start holds the only coin: a swipe right clears.
inline const std::vector<std::string> kClearBoard = {"#####", "#SC.#", "#####"};
// A swipe right ends boxed in by walls, the coin out of reach: a loss.
inline const std::vector<std::string> kLoseBoard = {"#####", "##C##", "#S..#", "#####"};

class ScreensTest : public ::testing::Test {
protected:
    // Loads stage `stage` (the board written as its file) with the navigator in place.
    void Open(const std::vector<std::string>& rows, int stage, bool start) {
        h.Load(rows, stage, start);
        if (!SceneNavigator::Instance())
            h.GetEngine().CreateObject("SceneNavigator").AddComponent<SceneNavigator>();
    }
    UiController& Ui() { return *UiController::Instance(); }
    // The object named `name` among the descendants of `root`.
    static SceneObject* Find(SceneObject& root, const std::string& name) {
        for (Transform* child : root.GetTransform().Children()) {
            SceneObject& object = child->Object();
            if (object.name == name) return &object;
            if (SceneObject* found = Find(object, name)) return found;
        }
        return nullptr;
    }
    // The toolkit button of the object `name` on a panel.
    Button& ButtonOn(SceneObject& panel, const std::string& name) {
        SceneObject* object = Find(panel, name);
        EXPECT_NE(object, nullptr) << name;
        return *object->GetComponent<Button>();
    }
    const std::vector<std::string>& Events() { return AdsController::Instance()->LoggedEvents(); }
    // Clears (or loses) and runs until the result panel is up.
    void Finish() {
        h.Swipe('R');
        h.RunSeconds(2.5f);
    }

    GameHarness h;
};

}  // namespace quorvale::test
