#pragma once
// The help page: the rules with a small picture each, the controls and what the stars need, on a
// modal overlay of the game scene's canvas. F1 opens it when nothing above the board took the key;
// F1 again, Escape (a gamepad's B) and its Close button close it; the help buttons open it.
#include "platform/runtime/Behaviour.h"
#include "screens/ButtonAssisstant.h"

namespace quorvale {

class SceneObject;

class HelpPage : public Behaviour {
public:
    // The overlay, inactive while the page is closed.
    SceneObject* Panel = nullptr;

    void Awake() override;
    void OnDestroy() override;
    void Update() override;

    void Open();
    void Close();
    bool IsOpen() const;

    // The page of the running scene, if it has one.
    static HelpPage* Current();
};

// Opens the help page.
class HelpButton : public ButtonAssisstant {
protected:
    void OnClickButton() override;
};

}  // namespace quorvale
