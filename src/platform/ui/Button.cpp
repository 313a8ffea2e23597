/*
 * Keeps the state flags and turns them into one sprite name, where disabled wins over pressed and
 * pressed over hovered. The setters here rewrite the target sprite's name at once, while code that
 * assigns `sprites` directly has to call ApplySprite itself.
 */
#include "platform/ui/Button.h"

namespace quorvale {

void Button::SetEnabled(bool enabled) {
    _enabled = enabled;
    // Enabling the button again does not bring these back.
    if (!enabled) _pressed = _hovered = false;
    ApplySprite();
}

void Button::SetHovered(bool hovered) {
    _hovered = hovered && _enabled;
    ApplySprite();
}

void Button::SetPressed(bool pressed) {
    _pressed = pressed && _enabled;
    ApplySprite();
}

const std::string& Button::CurrentSpriteName() const {
    if (!_enabled) return sprites.disabled;
    if (_pressed) return sprites.pressed;
    if (_hovered) return sprites.hover;
    return sprites.normal;
}

void Button::UseOneSprite(const std::string& name) {
    sprites = {name, name, name, name};
    ApplySprite();
}

void Button::SetTarget(Sprite& sprite) {
    _target = &sprite;
    // The weak token tells whether the sprite still exists, which the raw pointer alone cannot.
    _targetLife = sprite.Life();
    ApplySprite();
}

void Button::ApplySprite() {
    if (_target && !_targetLife.expired()) _target->spriteName = CurrentSpriteName();
}

bool Button::Click() {
    if (!_enabled) return false;
    // A listener may add listeners or destroy the button's scene; walk a copy.
    const auto listeners = _listeners;
    for (const auto& listener : listeners) listener();
    return true;
}

void Button::Press() {
    if (!_enabled) return;
    const auto listeners = _pressListeners;
    for (const auto& listener : listeners) listener();
}

}  // namespace quorvale
