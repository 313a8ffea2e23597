#pragma once
// A clickable widget. It shows one of four sprite names by state (normal, hover under the mouse
// pointer, pressed while held on it, disabled) and reports a completed click: press and release
// on the same button. A drag that leaves the button before release clicks nothing, and a disabled
// button takes no click. It may carry a text (fitted into its box) and, for icon buttons, an icon
// and a caption drawn under it. When `target` names a Sprite, the state's sprite name is written
// to that sprite instead of the button drawing a background of its own.
#include "platform/ui/Sprite.h"
#include "platform/ui/Widget.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quorvale {

struct ButtonSprites {
    std::string normal = "button_normal";
    std::string pressed = "button_pressed";
    std::string hover = "button_hover";
    std::string disabled = "button_disabled";
};

class Button : public Widget {
public:
    ButtonSprites sprites;
    // A picture drawn centred on the background; iconSize 0 takes 70 % of the box's smaller side.
    std::string icon;
    float iconSize = 0.0f;
    std::string text;
    float textSize = 36.0f;
    glm::vec4 textColor{0.20f, 0.24f, 0.36f, 1.0f};
    // Shown under the button (icon buttons tell what they do).
    std::string caption;
    float captionSize = 25.0f;
    glm::vec4 captionColor{0.20f, 0.24f, 0.36f, 1.0f};
    // Keyboard focus visits lower orders first; equal orders go in reading order.
    int focusOrder = 0;
    // The main button of its panel: it takes the keyboard focus when the panel opens.
    bool isDefault = false;

    bool IsEnabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    // Interaction state, set by the router that feeds the button its input.
    bool IsHovered() const { return _hovered; }
    bool IsPressed() const { return _pressed; }
    bool IsFocused() const { return _focused; }
    void SetHovered(bool hovered);
    void SetPressed(bool pressed);
    void SetFocused(bool focused) { _focused = focused; }

    // The sprite name the button shows now.
    const std::string& CurrentSpriteName() const;
    // Sets all four names to one picture.
    void UseOneSprite(const std::string& name);
    // A sprite whose name follows the button's state.
    void SetTarget(Sprite& sprite);
    bool HasTarget() const { return _target && !_targetLife.expired(); }
    // Writes the state's name to the target sprite, if there is one alive.
    void ApplySprite();

    // Subscribes to completed clicks; listeners run in subscription order.
    void OnClick(std::function<void()> listener) { _listeners.push_back(std::move(listener)); }
    // Runs the listeners, unless the button is disabled. True when it clicked.
    bool Click();
    // Subscribes to presses beginning on the button (before any click; a drag off still pressed).
    void OnPress(std::function<void()> listener) { _pressListeners.push_back(std::move(listener)); }
    // Runs the press listeners, unless the button is disabled.
    void Press();

private:
    bool _enabled = true;
    bool _hovered = false;
    bool _pressed = false;
    bool _focused = false;
    Sprite* _target = nullptr;
    std::weak_ptr<char> _targetLife;
    std::vector<std::function<void()>> _listeners;
    std::vector<std::function<void()>> _pressListeners;
};

}  // namespace quorvale
