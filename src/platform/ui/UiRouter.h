#pragma once
// Routes pointer and key input, in canvas units, to a set of buttons and text fields: hover under
// the mouse pointer, press and release into completed clicks, and a keyboard focus (Tab and the
// arrow keys move it among the enabled buttons, Return or Space presses the focused one). It owns
// no widgets: the caller hands it the live widgets before feeding each frame's input, and a widget
// that is gone from that set is forgotten.
#include "platform/input/Input.h"

#include <glm/vec2.hpp>

#include <optional>
#include <vector>

namespace quorvale {

class Button;
class InputField;

class UiRouter {
public:
    // The widgets input may reach, in any order.
    void SetWidgets(std::vector<Button*> buttons, std::vector<InputField*> fields = {});

    // The mouse pointer moved: hover follows it. A touch has no hover.
    void PointerMove(const glm::vec2& canvas);
    // Press and release. Only the button under the press can be clicked, and only by a release on it.
    void PointerDown(const glm::vec2& canvas, bool fromTouch = false);
    // True when the release completed a click.
    bool PointerUp(const glm::vec2& canvas, bool fromTouch = false);
    // Drops a press without clicking (a cancelled touch).
    void PointerCancel();

    // Focus keys: Tab (and Right/Down with arrows) to the next button, Left/Up to the previous one
    // (arrows move on the screen: the nearest button that way), Return/Space clicks the focused
    // button or submits the focused field, Backspace edits the field. With `arrows` false the arrow
    // keys are left alone (the board uses them). True when the key was used.
    bool Key(KeyCode key, bool arrows = true);
    // Typed characters for the focused field.
    void Text(const std::string& typed);

    // The topmost button under a canvas point (disabled ones included: they cover what is below).
    Button* ButtonAt(const glm::vec2& canvas) const;
    Button* Focused() const { return _focus; }
    InputField* FocusedField() const { return _field; }
    void Focus(Button* button);
    void FocusField(InputField* field);
    void ClearFocus();
    // Enabled buttons in focus order: by focusOrder, then top to bottom and left to right.
    std::vector<Button*> FocusOrder() const;

private:
    Button* Step(int direction) const;
    Button* Nearest(KeyCode arrow) const;
    void SetHover(Button* button);

    std::vector<Button*> _buttons;
    std::vector<InputField*> _fields;
    Button* _hover = nullptr;
    Button* _pressed = nullptr;
    Button* _focus = nullptr;
    InputField* _field = nullptr;
    bool _pressFromTouch = false;
    std::optional<glm::vec2> _pointer;
};

}  // namespace quorvale
