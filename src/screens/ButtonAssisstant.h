#pragma once
// The base of every button of the screens: the toolkit button on the same object gives completed
// clicks; each click plays the button sound, fires the "Pressed" animation when there is an
// animator, then runs the derived class's action. Disabled buttons take no click and stay silent.
#include "platform/runtime/Behaviour.h"

#include <string>

namespace quorvale {

class Animator;
class Button;
class Sprite;
class Transform;

class ButtonAssisstant : public Behaviour {
public:
    bool Toggle = false;
    // The on and off looks of the switches.
    std::string SpriteOn;
    std::string SpriteOff;

    void Awake() override;

    void DisableButton();
    void EnableButton();

    // What a completed click does: the feedback, then the action. The toolkit calls it.
    void Click();

    Button* GetButton() const { return _button; }
    Sprite* GetSprite() const { return _sprite; }

protected:
    // The derived class's action; nothing in the base.
    virtual void OnClickButton() {}
    // One picture in every state of the button: normal, hover, pressed and disabled.
    void UpdateButtonSprite(const std::string& name);

    Animator* _animator = nullptr;
    Button* _button = nullptr;
    Sprite* _sprite = nullptr;
    Transform* _transform = nullptr;
};

}  // namespace quorvale
