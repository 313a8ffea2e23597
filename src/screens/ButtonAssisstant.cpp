/*
 * Wires a toolkit button to the feedback and action of a screen button. Awake finds the components
 * on the same object and registers Click, so a derived class that overrides Awake must call this
 * one too.
 */
#include "screens/ButtonAssisstant.h"

#include "audio/SoundController.h"
#include "platform/render/Animator.h"
#include "platform/runtime/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Sprite.h"

namespace quorvale {

void ButtonAssisstant::Awake() {
    if (!_animator) _animator = Object().GetComponent<Animator>();
    if (!_button) _button = Object().GetComponent<Button>();
    if (!_sprite) _sprite = Object().GetComponent<Sprite>();
    if (!_transform) _transform = &GetTransform();
    if (_button) _button->OnClick([this] { Click(); });
}

void ButtonAssisstant::Click() {
    // Click is public, so the enabled state is checked here as well for direct calls.
    if (_button && !_button->IsEnabled()) return;
    if (SoundController* sound = SoundController::Instance()) sound->PlayButton();
    if (_animator) _animator->SetTrigger("Pressed");
    OnClickButton();
}

void ButtonAssisstant::UpdateButtonSprite(const std::string& name) {
    if (!_button) return;
    _button->sprites.normal = name;
    _button->sprites.pressed = name;
    _button->sprites.hover = name;
    _button->sprites.disabled = name;
    // Applied after all four names are set, so the new picture is used whichever state the button
    // is in.
    _button->ApplySprite();
}

// Looks the button up itself, so it also works before Awake has run.
void ButtonAssisstant::DisableButton() {
    if (!_button) _button = Object().GetComponent<Button>();
    if (_button) _button->SetEnabled(false);
}

void ButtonAssisstant::EnableButton() {
    if (!_button) _button = Object().GetComponent<Button>();
    if (_button) _button->SetEnabled(true);
}

}  // namespace quorvale
