/*
 * Turns a frame's unused input events into router calls, limited to the widgets at or below the
 * top overlay's object while one is open. Route refreshes the lists, gives the router its
 * reachable widgets and only then feeds it events in order. The pressed flag and the claimed
 * finger outlive a frame, so a release can be matched to the press that was used. The queries
 * refresh the same mutable lists before they answer.
 */
#include "platform/ui/UiSystem.h"

#include "platform/render/CanvasLayout.h"
#include "platform/runtime/SceneObject.h"
#include "platform/runtime/Transform.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Overlay.h"

#include <algorithm>

namespace quorvale {

namespace {

// Starts at the object itself, so a widget on the overlay's own object counts as under it.
bool IsUnder(const SceneObject& object, const SceneObject& root) {
    for (const Transform* at = &object.GetTransform(); at; at = at->Parent())
        if (&at->Object() == &root) return true;
    return false;
}

}  // namespace

void UiSystem::Route(InputFrame& frame) {
    Refresh();
    Overlay* top = _open.empty() ? nullptr : _open.back();

    std::vector<Button*> buttons;
    std::vector<InputField*> fields;
    for (Button* button : _widgets.buttons)
        if (!top || IsUnder(button->Object(), top->Object())) buttons.push_back(button);
    for (InputField* field : _widgets.fields)
        if (!top || IsUnder(field->Object(), top->Object())) fields.push_back(field);
    _router.SetWidgets(std::move(buttons), std::move(fields), &_widgets.buttons);

    // The top overlay and the reachable widgets are settled before this loop, so an overlay opened
    // by one of these events takes effect at the next Route.
    const std::vector<InputEvent>& events = frame.Events();
    for (std::size_t i = 0; i < events.size(); ++i)
        if (!frame.IsUsed(i) && RouteEvent(events[i], top)) frame.Use(i);
    // Nothing beneath an overlay sees anything, its backdrop included.
    if (top) frame.UseAll();
}

void UiSystem::Refresh() const {
    Engine* engine = Engine::Current();
    if (!engine) return;
    _widgets.Collect(*engine);
    // Overlays keep the order they opened in; one opened since goes on top.
    std::vector<Overlay*> open;
    // Survivors keep their old order and newcomers follow: with A, B open and C, B, A collected,
    // the result is A, B, C. An overlay whose object was inactive for a refresh loses its place
    // and comes back on top.
    for (Overlay* overlay : _open)
        if (std::find(_widgets.overlays.begin(), _widgets.overlays.end(), overlay) != _widgets.overlays.end())
            open.push_back(overlay);
    for (Overlay* overlay : _widgets.overlays)
        if (std::find(open.begin(), open.end(), overlay) == open.end()) open.push_back(overlay);
    _open = std::move(open);
}

bool UiSystem::RouteEvent(const InputEvent& event, Overlay* top) {
    const CanvasLayout layout(static_cast<float>(Input::screenWidth()), static_cast<float>(Input::screenHeight()));
    switch (event.kind) {
        case InputEvent::Kind::PointerMove:
            _router.PointerMove(layout.ToCanvas(event.position));
            // Hover is updated either way, but the move is left for lower layers unless a press is
            // held here.
            return _pointerPressed;
        case InputEvent::Kind::PointerDown: {
            const glm::vec2 at = layout.ToCanvas(event.position);
            _router.PointerDown(at);
            // A press on a widget (a disabled one or a card included) is the canvas's, not a swipe.
            _pointerPressed = _router.ButtonAt(at) != nullptr || _router.FocusedField() != nullptr;
            return _pointerPressed;
        }
        case InputEvent::Kind::PointerUp: {
            _router.PointerUp(layout.ToCanvas(event.position));
            // Copied before the reset, so a release counts as used wherever it lands if its press
            // was.
            const bool used = _pointerPressed;
            _pointerPressed = false;
            return used;
        }
        case InputEvent::Kind::Touch: {
            // One finger at a time works the buttons, as one pointer.
            const Touch& touch = event.touch;
            const glm::vec2 at = layout.ToCanvas(touch.position);
            if (touch.phase == TouchPhase::Began && !_finger) {
                // A touch off the buttons still reaches the router as a press, but the finger is
                // not claimed, so its moves and release are left to other layers.
                if (_router.ButtonAt(at) == nullptr) {
                    _router.PointerDown(at, true);
                    return _router.FocusedField() != nullptr;
                }
                _finger = touch.fingerId;
                _router.PointerDown(at, true);
                return true;
            }
            // Also turns away a second finger that begins while the first is held.
            if (!_finger || *_finger != touch.fingerId) return false;
            if (touch.phase == TouchPhase::Ended) _router.PointerUp(at, true);
            if (touch.phase == TouchPhase::Canceled) _router.PointerCancel();
            if (touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled) _finger.reset();
            return true;
        }
        case InputEvent::Kind::KeyDown: {
            const KeyCode key = event.key;
            // Held keys repeat only in a text field.
            if (event.repeat) return key == KeyCode::Backspace && _router.FocusedField() && _router.Key(key);
            // The overlay sees a key before the router does, so it can override even the focus
            // keys.
            if (top && top->onKey && top->onKey(key)) return true;
            // Arrows move the focus unless the board plays them.
            if (_router.Key(key, top || !Input::ArrowsClaimed())) return true;
            if (top && key == KeyCode::Escape) {
                // Escape is used up even when the overlay has no onBack.
                if (top->onBack) top->onBack();
                return true;
            }
            return false;
        }
        case InputEvent::Kind::Text:
            if (!_router.FocusedField() || event.text.empty()) return false;
            _router.Text(event.text);
            return true;
        case InputEvent::Kind::Tap: return false;
    }
    return false;
}

bool UiSystem::CoversPlay() const {
    Refresh();
    // Asks the whole stack, since an overlay below the top one may be the one covering play.
    return std::any_of(_open.begin(), _open.end(), [](const Overlay* overlay) { return overlay->coversPlay; });
}

std::vector<std::string> UiSystem::OverlayNames() const {
    Refresh();
    std::vector<std::string> names;
    for (const Overlay* overlay : _open)
        if (!overlay->name.empty()) names.push_back(overlay->name);
    return names;
}

void UiSystem::OnObjectDestroyed(SceneObject& object) {
    // Reads each overlay's object, so it must run while the overlays are still alive.
    _open.erase(std::remove_if(_open.begin(), _open.end(), [&](const Overlay* overlay) { return &overlay->Object() == &object; }),
                _open.end());
}

UiSystem* UiSystem::Current() {
    Engine* engine = Engine::Current();
    return engine ? engine->GetSystem<UiSystem>() : nullptr;
}

}  // namespace quorvale
