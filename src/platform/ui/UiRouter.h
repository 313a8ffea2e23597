#pragma once
// Routes pointer and key input, in canvas units, to a set of buttons and text fields: hover under
// the mouse pointer, press and release into completed clicks, and a keyboard focus (Tab and the
// arrow keys move it among the enabled buttons, Shift+Tab back, Return or Space presses the focused
// one). It owns no widgets: the caller hands it the reachable widgets before feeding each frame's
// input, and a widget that is gone from that set is forgotten.
//
// A button takes input only while it is settled: a button that moved since the last frame (its
// panel sliding) is neither pressed nor focused. When a panel opens, its main button (`isDefault`)
// takes the focus; when the focused button goes (its panel closed), the focus goes back to the
// button that had it, or was clicked, before that panel opened. Return or Space pressed while no
// button has the focus and a panel's main button is still sliding in presses that button once it
// lands and takes the focus (within kArrivingFrames), so a key pressed as a panel arrives is kept.
#include "platform/input/Input.h"

#include <glm/vec2.hpp>

#include <optional>
#include <vector>

namespace quorvale {

class Button;
class InputField;

class UiRouter {
public:
    // The widgets input may reach, in any order; `live` (when given) every live button, reachable or
    // not (those under an overlay), so the focus can go back to one once it is reachable again.
    void SetWidgets(std::vector<Button*> buttons, std::vector<InputField*> fields = {},
                    const std::vector<Button*>* live = nullptr);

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
    // Whether a click or key press can reach the button now: reachable, enabled, shown, on the
    // canvas and settled. Shortcuts press a button only when it can.
    bool CanPress(const Button* button) const;

    // The topmost button under a canvas point (disabled ones included: they cover what is below).
    Button* ButtonAt(const glm::vec2& canvas) const;
    Button* Focused() const { return _focus; }
    InputField* FocusedField() const { return _field; }
    void Focus(Button* button);
    void FocusField(InputField* field);
    void ClearFocus();
    // Enabled buttons in focus order: by focusOrder, then top to bottom and left to right.
    std::vector<Button*> FocusOrder() const;
    // Frames a press waits for a main button that is sliding in.
    static constexpr int kArrivingFrames = 30;

private:
    bool Usable(const Button* button) const;
    // Moves the focus as panels open and close (see above).
    void FollowPanels(const std::vector<Button*>& live);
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
    // Where each reachable button was in the last frame, and those that moved since.
    std::vector<std::pair<const Button*, glm::vec2>> _centres;
    std::vector<const Button*> _moving;
    // Main buttons usable in the last frame, and the buttons the focus goes back to.
    std::vector<const Button*> _defaults;
    std::vector<Button*> _history;
    Button* _lastClicked = nullptr;
    Button* _lostFocus = nullptr;
    // A main button pressed by a key while it slid in, and the frame of the key.
    Button* _arriving = nullptr;
    int _arrivingAt = 0;
    bool _focusLost = false;
    // Frames counted by SetWidgets, and when the last click and focus loss were.
    int _frame = 0;
    int _clickedAt = 0;
    int _lostAt = 0;
};

}  // namespace quorvale
