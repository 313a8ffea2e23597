#pragma once
// The help page: the rules with a small picture each, the controls and what the stars need, on an
// overlay of the game scene's canvas. F1 opens and closes it (unless a text field has the keyboard),
// Escape (a gamepad's B) and its Close button close it; the help buttons open it.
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
    // Escape of this frame is the help page's: the page is open, or closed on it this frame. The
    // title's exit question leaves such an Escape alone.
    static bool TookEscape();

private:
    int _closedOnFrame = -1;
};

// Opens the help page.
class HelpButton : public ButtonAssisstant {
protected:
    void OnClickButton() override;
};

}  // namespace quorvale
