#include "platform/ui/UiSystem.h"

#include "platform/input/Input.h"
#include "platform/render/CanvasLayout.h"

#include <algorithm>

namespace quorvale {

void UiSystem::BeginFrame() {
    Engine* engine = Engine::Current();
    if (!engine) return;
    _used.clear();
    _widgets.Collect(*engine);
    _router.SetWidgets(_widgets.buttons, _widgets.fields);

    const CanvasLayout layout(static_cast<float>(Input::screenWidth()), static_cast<float>(Input::screenHeight()));
    const glm::vec2 pointer = layout.ToCanvas(Input::pointerPosition());
    if (!_pointer || *_pointer != pointer) {
        _pointer = pointer;
        _router.PointerMove(pointer);
    }
    if (Input::GetButtonDown("Fire1")) _router.PointerDown(pointer);
    if (Input::GetButtonUp("Fire1")) _router.PointerUp(pointer);

    // One finger at a time works the buttons, as one pointer.
    for (int i = 0; i < Input::touchCount(); ++i) {
        const Touch touch = Input::GetTouch(i);
        const glm::vec2 at = layout.ToCanvas(touch.position);
        if (touch.phase == TouchPhase::Began && !_finger) {
            _finger = touch.fingerId;
            _router.PointerDown(at, true);
        } else if (_finger && *_finger == touch.fingerId) {
            if (touch.phase == TouchPhase::Ended) _router.PointerUp(at, true);
            if (touch.phase == TouchPhase::Canceled) _router.PointerCancel();
            if (touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled) _finger.reset();
        }
    }

    for (const KeyCode key : {KeyCode::Tab, KeyCode::Left, KeyCode::Right, KeyCode::Up, KeyCode::Down,
                              KeyCode::Return, KeyCode::Space, KeyCode::Backspace})
        if (Input::GetKeyDown(key) && _router.Key(key, arrowKeys)) _used.push_back(key);
    _router.Text(Input::textInput());
}

bool UiSystem::UsedKey(KeyCode key) const { return std::find(_used.begin(), _used.end(), key) != _used.end(); }

UiSystem* UiSystem::Current() {
    Engine* engine = Engine::Current();
    return engine ? engine->GetSystem<UiSystem>() : nullptr;
}

}  // namespace quorvale
