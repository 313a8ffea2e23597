/*
 * Turns pointer, key and text input into hover, press, focus and clicks on the widgets it was last
 * given. SetWidgets starts each frame: it replaces the lists, lets go of widgets that are gone or
 * out of reach, moves the focus as panels open and close, and rewrites the buttons' flags from
 * _focus, _hover and _pressed. The input methods change those pointers between its calls.
 * Listeners run as the last step of a method, because they may take the widgets away.
 */
#include "platform/ui/UiRouter.h"

#include "platform/render/CanvasLayout.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quorvale {

namespace {

// Compares addresses without reading the item, so it can be asked about a widget that may be
// destroyed.
template <class T>
bool Holds(const std::vector<T*>& list, const T* item) {
    return item && std::find(list.begin(), list.end(), item) != list.end();
}

// A button slid off the canvas with its panel (the strip's side panels) takes no focus either.
bool OnCanvas(const Button* button) {
    // The centre decides, so a button partly over the edge still counts.
    const glm::vec2 centre = button->CanvasCentre();
    return centre.x >= 0.0f && centre.x <= CanvasLayout::kWidth && centre.y >= 0.0f && centre.y <= CanvasLayout::kHeight;
}

}  // namespace

bool UiRouter::Usable(const Button* button) const {
    return button && button->IsEnabled() && button->IsShown() && OnCanvas(button) &&
           std::find(_moving.begin(), _moving.end(), button) == _moving.end();
}

// Holds has to come first: Usable reads the button, and a remembered pointer may be stale.
bool UiRouter::CanPress(const Button* button) const { return Holds(_buttons, button) && Usable(button); }

// `live` names the buttons that still exist, reachable or not; when it is null, `buttons` stands
// for both. A remembered button found in neither is forgotten without being touched.
void UiRouter::SetWidgets(std::vector<Button*> buttons, std::vector<InputField*> fields, const std::vector<Button*>* live) {
    _buttons = std::move(buttons);
    _fields = std::move(fields);
    // Buttons that moved since the last frame, on a sliding panel, take nothing this frame.
    std::vector<std::pair<const Button*, glm::vec2>> centres;
    centres.reserve(_buttons.size());
    _moving.clear();
    for (const Button* button : _buttons) {
        const glm::vec2 centre = button->CanvasCentre();
        centres.emplace_back(button, centre);
        const auto was = std::find_if(_centres.begin(), _centres.end(), [&](const auto& c) { return c.first == button; });
        // A button with no centre from the last frame counts as standing still.
        if (was != _centres.end() && was->second != centre) _moving.push_back(button);
    }
    _centres = std::move(centres);
    const std::vector<Button*>& all = live ? *live : _buttons;
    if (!Holds(all, static_cast<const Button*>(_lastClicked))) _lastClicked = nullptr;
    _history.erase(std::remove_if(_history.begin(), _history.end(), [&](Button* b) { return !Holds(all, static_cast<const Button*>(b)); }),
                   _history.end());
    // Time is counted in calls of this method; _lostAt, _clickedAt and _arrivingAt hold values of
    // this counter.
    ++_frame;
    if (!Holds(all, static_cast<const Button*>(_lostFocus))) _lostFocus = nullptr;
    // The loss has to be noted before the steps below clear _focus, because FollowPanels goes by
    // _focusLost and _lostFocus.
    if (_focus && (!Holds(_buttons, static_cast<const Button*>(_focus)) || !Usable(_focus))) {
        _focusLost = true;
        if (Holds(all, static_cast<const Button*>(_focus))) {
            _lostFocus = _focus;
            _lostAt = _frame;
        }
    }
    // A button that is live but out of reach (under an overlay) shows no focus, hover or press.
    const auto drop = [&](Button*& held, void (Button::*clear)(bool)) {
        // A reachable button is kept, a live one out of reach has its flag cleared, and one that
        // is gone is only forgotten.
        if (Holds(_buttons, static_cast<const Button*>(held))) return;
        if (Holds(all, static_cast<const Button*>(held))) (held->*clear)(false);
        held = nullptr;
    };
    drop(_hover, &Button::SetHovered);
    drop(_pressed, &Button::SetPressed);
    drop(_focus, &Button::SetFocused);
    if (!Holds(_fields, static_cast<const InputField*>(_field))) _field = nullptr;
    // A button disabled while focused, hovered or held loses it.
    if (_focus && !Usable(_focus)) {
        _focus->SetFocused(false);
        _focus = nullptr;
    }
    // The flags of these two need no clearing here, as the loop below rewrites them for the whole
    // list.
    if (_pressed && !Usable(_pressed)) _pressed = nullptr;
    if (_hover && !Usable(_hover)) _hover = nullptr;
    // Runs once lost focus has been cleared and before the flags are written, so a focus it moves
    // shows in the same frame.
    FollowPanels(all);
    for (Button* button : _buttons) {
        button->SetFocused(button == _focus);
        button->SetHovered(button == _hover);
        button->SetPressed(button == _pressed && _pointer && button->Contains(*_pointer));
    }
    for (InputField* field : _fields) field->SetFocused(field == _field);
    // Last, since the click may take every button away: a key that came as this button slid in.
    if (_arriving && (!Holds(_buttons, static_cast<const Button*>(_arriving)) || _frame - _arrivingAt > kArrivingFrames))
        _arriving = nullptr;
    // FollowPanels normally gives a panel's main button the focus once it rests, and only then
    // does the waiting key click it.
    if (_arriving && _focus == _arriving && Usable(_arriving)) {
        Button* landed = _arriving;
        _arriving = nullptr;
        _lastClicked = landed;
        _clickedAt = _frame;
        landed->Click();
    }
}

// Moves the focus as panels come and go: back along _history when it was lost, otherwise on to a
// main button that was not usable the frame before.
void UiRouter::FollowPanels(const std::vector<Button*>& live) {
    // Back to the button that had the focus before the panel that just closed.
    bool restored = false;
    if (!_focus && _focusLost) {
        for (auto it = _history.rbegin(); it != _history.rend(); ++it) {
            if (!CanPress(*it)) continue;
            Button* back = *it;
            // Must follow the copy into `back`, since it ends the iterator. The found entry and
            // all newer ones go: with A, B, C held and C unusable, B gets the focus and A remains.
            _history.erase(std::next(it).base(), _history.end());
            Focus(back);
            restored = true;
            _focusLost = false;
            break;
        }
    }
    std::vector<const Button*> defaults;
    Button* opened = nullptr;
    for (Button* button : _buttons) {
        // A main button still sliding is not usable and stays out of the list, so it counts as
        // newly opened in the frame it comes to rest.
        if (!button->isDefault || !Usable(button)) continue;
        defaults.push_back(button);
        if (!opened && std::find(_defaults.begin(), _defaults.end(), button) == _defaults.end()) opened = button;
    }
    // Stored before the return below, so a main button passed over now is not taken for a new one
    // next frame.
    _defaults = std::move(defaults);
    if (!opened || restored || opened == _focus || _field) return;
    // The button that opened the panel: the one focused, or the one that lost the focus or was
    // clicked in the last second.
    constexpr int kRecent = 60;
    Button* opener = _focus;
    if (!opener && _lostFocus && _frame - _lostAt <= kRecent) opener = _lostFocus;
    // A click no older than the last focus loss wins. With the focus lost at frame 100 and a panel
    // opening at 150, a click at 130 names the opener, while one at 90 leaves it to the lost
    // button.
    if (_lastClicked && _frame - _clickedAt <= kRecent && (!opener || _clickedAt >= _lostAt)) opener = _lastClicked;
    // Checked against the live buttons, since an overlay may have put the opener out of reach
    // until it closes.
    if (opener && Holds(live, static_cast<const Button*>(opener)) && opener != opened) _history.push_back(opener);
    if (_history.size() > 16) _history.erase(_history.begin());
    Focus(opened);
    _focusLost = false;
}

// Disabled and moving buttons are found too, so they cover what lies under them. On equal layers
// the later one in the list wins.
Button* UiRouter::ButtonAt(const glm::vec2& canvas) const {
    Button* top = nullptr;
    for (Button* button : _buttons) {
        if (!button->IsShown() || !button->Contains(canvas)) continue;
        if (!top || button->layer >= top->layer) top = button;
    }
    return top;
}

void UiRouter::SetHover(Button* button) {
    if (button && !button->IsEnabled()) button = nullptr;
    if (_hover == button) return;
    if (_hover) _hover->SetHovered(false);
    _hover = button;
    if (_hover) _hover->SetHovered(true);
}

void UiRouter::PointerMove(const glm::vec2& canvas) {
    _pointer = canvas;
    SetHover(ButtonAt(canvas));
    // A held button looks pressed only while the pointer is on it.
    if (_pressed && !_pressFromTouch) _pressed->SetPressed(_pressed->Contains(canvas));
}

void UiRouter::PointerDown(const glm::vec2& canvas, bool fromTouch) {
    // A touch leaves the hover and the stored mouse position alone.
    if (!fromTouch) PointerMove(canvas);
    _arriving = nullptr;
    if (_pressed) return;  // one press at a time
    Button* button = ButtonAt(canvas);
    // Pressing anywhere puts the keyboard focus away; pressing a field gives it the keyboard.
    ClearFocus();
    for (InputField* field : _fields)
        if (field->IsShown() && field->Contains(canvas)) FocusField(field);
    if (!Usable(button)) return;
    _pressed = button;
    _pressFromTouch = fromTouch;
    _pressed->SetPressed(true);
    _pressed->Press();
}

bool UiRouter::PointerUp(const glm::vec2& canvas, bool fromTouch) {
    if (!fromTouch) PointerMove(canvas);
    // Only the kind of input that began the press can end it; a mouse release leaves a touch press
    // held.
    if (!_pressed || _pressFromTouch != fromTouch) return false;
    Button* pressed = _pressed;
    // Cleared before the click, so a listener that calls back into the router finds no press held.
    _pressed = nullptr;
    pressed->SetPressed(false);
    // The release counts only if the button is still topmost under the pointer and still usable.
    if (ButtonAt(canvas) != pressed || !Usable(pressed)) return false;
    _lastClicked = pressed;
    _clickedAt = _frame;
    return pressed->Click();
}

void UiRouter::PointerCancel() {
    if (_pressed) _pressed->SetPressed(false);
    _pressed = nullptr;
}

std::vector<Button*> UiRouter::FocusOrder() const {
    std::vector<Button*> order;
    for (Button* button : _buttons)
        if (Usable(button)) order.push_back(button);
    std::stable_sort(order.begin(), order.end(), [](const Button* a, const Button* b) {
        if (a->focusOrder != b->focusOrder) return a->focusOrder < b->focusOrder;
        const glm::vec2 pa = a->CanvasCentre(), pb = b->CanvasCentre();
        // One row when the centres are closer than half the shorter button.
        const float row = 0.5f * std::min(a->size.y, b->size.y);
        if (std::abs(pa.y - pb.y) > row) return pa.y > pb.y;
        return pa.x < pb.x;
    });
    return order;
}

Button* UiRouter::Step(int direction) const {
    const std::vector<Button*> order = FocusOrder();
    if (order.empty()) return nullptr;
    const auto at = std::find(order.begin(), order.end(), _focus);
    // Without a focused button in the order, stepping forward enters at the first and back at the
    // last.
    if (at == order.end()) return direction > 0 ? order.front() : order.back();
    const auto count = static_cast<long>(order.size());
    // Adding count keeps the remainder from going negative: from index 0 of 4, a step of -1 gives
    // 3.
    const long index = ((at - order.begin()) + direction + count) % count;
    return order[static_cast<std::size_t>(index)];
}

Button* UiRouter::Nearest(KeyCode arrow) const {
    if (!_focus) return Step(arrow == KeyCode::Left || arrow == KeyCode::Up ? -1 : 1);
    glm::vec2 way(0.0f);
    switch (arrow) {
        case KeyCode::Left: way = {-1.0f, 0.0f}; break;
        case KeyCode::Right: way = {1.0f, 0.0f}; break;
        case KeyCode::Up: way = {0.0f, 1.0f}; break;
        default: way = {0.0f, -1.0f}; break;
    }
    const glm::vec2 from = _focus->CanvasCentre();
    Button* best = nullptr;
    float bestScore = std::numeric_limits<float>::max();
    for (Button* button : FocusOrder()) {
        if (button == _focus) continue;
        const glm::vec2 offset = button->CanvasCentre() - from;
        const float along = offset.x * way.x + offset.y * way.y;
        // Skips buttons behind, and those level with the focused one in the arrow's direction.
        if (along <= 1.0f) continue;
        const float across = std::abs(offset.x * way.y - offset.y * way.x);
        // Straight ahead beats off to the side.
        const float score = along + 2.0f * across;
        if (score < bestScore) {
            bestScore = score;
            best = button;
        }
    }
    // At the edge the focus stays where it is; arrows do not wrap round as Tab does.
    return best ? best : _focus;
}

// Returns true when the key was used. Pressing a key other than Return or Space also calls off a
// click waiting for a sliding button.
bool UiRouter::Key(KeyCode key, bool arrows) {
    if (key != KeyCode::Return && key != KeyCode::Space) _arriving = nullptr;
    switch (key) {
        case KeyCode::Tab:
        case KeyCode::BackTab:
            if (FocusOrder().empty()) return false;
            Focus(Step(key == KeyCode::Tab ? 1 : -1));
            return true;
        case KeyCode::Left:
        case KeyCode::Right:
        case KeyCode::Up:
        case KeyCode::Down:
            if (!arrows || FocusOrder().empty()) return false;
            Focus(Nearest(key));
            return true;
        case KeyCode::Return:
        case KeyCode::Space:
            if (_field && key == KeyCode::Return) {
                _field->Submit();
                return true;
            }
            // Space is left unused while a field has the keyboard, so it clicks nothing.
            if (_field) return false;
            if (!Usable(_focus)) {
                // No focus yet, a panel's main button on its way: pressed when it lands.
                if (_focus) return false;
                for (Button* button : _buttons)
                    if (button->isDefault && button->IsEnabled() && button->IsShown() &&
                        std::find(_moving.begin(), _moving.end(), button) != _moving.end()) {
                        _arriving = button;
                        _arrivingAt = _frame;
                        return true;
                    }
                return false;
            }
            // Recorded before the click, so that FollowPanels can tell which button opened a
            // panel.
            _lastClicked = _focus;
            _clickedAt = _frame;
            _focus->Click();
            return true;
        case KeyCode::Backspace:
            if (!_field) return false;
            _field->Backspace();
            return true;
        default: return false;
    }
}

void UiRouter::Text(const std::string& typed) {
    if (_field && !typed.empty()) _field->Type(typed);
}

// A null or unusable button simply leaves nothing focused. The field gives up the keyboard first,
// so field and button do not hold it together.
void UiRouter::Focus(Button* button) {
    if (_field) FocusField(nullptr);
    if (_focus) _focus->SetFocused(false);
    _focus = Usable(button) ? button : nullptr;
    if (_focus) _focus->SetFocused(true);
}

// Leaves a focused button as it is, which is why PointerDown calls ClearFocus first. Null takes
// the keyboard from the current field.
void UiRouter::FocusField(InputField* field) {
    if (_field) _field->SetFocused(false);
    _field = field;
    if (_field) _field->SetFocused(true);
}

void UiRouter::ClearFocus() {
    if (_focus) _focus->SetFocused(false);
    _focus = nullptr;
    FocusField(nullptr);
}

}  // namespace quorvale
