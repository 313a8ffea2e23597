/*
 * Turns queued input events into the state that a frame's code polls. BeginFrame clears the last
 * frame's one-shot state, applies as many queued events as fit into one frame, offers them to the
 * input layers from highest rank to lowest, and then keeps what no layer used. Two views exist
 * side by side: the raw touches, pointer and button that Apply updates, and the visible ones that
 * KeepUnused derives. The queries find the Input system through the current engine and fall back
 * to fixed answers without one.
 */
#include "platform/input/Input.h"

#include <algorithm>

namespace quorvale {

// Each side is at least 1, so dividing by the size, as Camera::Aspect does, cannot divide by zero.
void Input::SetScreenSize(int width, int height) {
    _width = std::max(width, 1);
    _height = std::max(height, 1);
}

void Input::Queue(const InputEvent& event) { _queue.push_back(event); }

void Input::BeginFrame() {
    // Fingers that ended last frame are gone; the rest hold still unless an event moves them.
    _touches.erase(std::remove_if(_touches.begin(), _touches.end(),
                                  [](const Touch& t) {
                                      return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
                                  }),
                   _touches.end());
    for (Touch& touch : _touches) touch.phase = TouchPhase::Stationary;
    _keysDown.clear();
    _taps.clear();
    _text.clear();
    _buttonDown = _buttonUp = false;

    _frameEvents.clear();
    std::vector<int> changedFingers;
    bool buttonChanged = false;
    while (!_queue.empty()) {
        const InputEvent& event = _queue.front();
        const bool isTouch = event.kind == InputEvent::Kind::Touch;
        const bool isButton = event.kind == InputEvent::Kind::PointerDown || event.kind == InputEvent::Kind::PointerUp;
        // A finger changes once a frame: Began and Ended queued together for finger 3 give Began
        // in this frame and Ended in the next, so a quick touch is not lost. Stopping here rather
        // than skipping the event keeps everything behind it in order.
        if (isTouch && std::find(changedFingers.begin(), changedFingers.end(), event.touch.fingerId) !=
                           changedFingers.end())
            break;
        // Likewise for the button, so a press and release queued together show up in successive
        // frames.
        if (isButton && !event.fromTouch && buttonChanged) break;
        // Events that Apply refuses leave the queue without reaching the layers, and they do not
        // count as a change of finger or button.
        if (Apply(event)) {
            if (isTouch) changedFingers.push_back(event.touch.fingerId);
            if (isButton) buttonChanged = true;
            _frameEvents.push_back(event);
        }
        _queue.pop_front();
    }

    InputFrame frame(_frameEvents);
    for (InputLayer* layer : Layers()) layer->Route(frame);
    KeepUnused(frame);
}

std::vector<InputLayer*> Input::Layers() const {
    Engine* engine = Engine::Current();
    if (!engine) return {};
    std::vector<InputLayer*> layers = engine->SystemsOfType<InputLayer>();
    std::stable_sort(layers.begin(), layers.end(),
                     [](const InputLayer* a, const InputLayer* b) { return a->InputRank() > b->InputRank(); });
    return layers;
}

// Runs after the layers have routed the frame, reading which events they used. A used press or
// touch is remembered beyond the frame in _pressTaken and _takenFingers, so the hold or drag and
// the release that follow stay hidden too.
void Input::KeepUnused(const InputFrame& frame) {
    const std::vector<InputEvent>& events = frame.Events();
    bool upTaken = false;
    for (std::size_t i = 0; i < events.size(); ++i) {
        const InputEvent& event = events[i];
        const bool used = frame.IsUsed(i);
        switch (event.kind) {
            case InputEvent::Kind::KeyDown:
                // Auto-repeats are left out, so holding a key counts as one press.
                if (!used && !event.repeat) _keysDown.push_back(event.key);
                break;
            case InputEvent::Kind::Tap:
                if (!used) _taps.push_back(event.tapCount);
                break;
            case InputEvent::Kind::Text:
                if (!used) _text += event.text;
                break;
            case InputEvent::Kind::PointerDown:
                if (used) _pressTaken = true;
                if (!used) _visiblePointer = event.position;
                break;
            case InputEvent::Kind::PointerUp:
                upTaken = upTaken || used;
                if (!used) _visiblePointer = event.position;
                break;
            case InputEvent::Kind::Touch:
                if (used && std::find(_takenFingers.begin(), _takenFingers.end(), event.touch.fingerId) ==
                                _takenFingers.end())
                    _takenFingers.push_back(event.touch.fingerId);
                break;
            case InputEvent::Kind::PointerMove:
                if (!used && !event.fromTouch) _visiblePointer = event.position;
                break;
        }
    }
    // A press taken in an earlier frame still hides its release here, because _pressTaken is
    // cleared only at the end. A release that a layer used is hidden even when its press was not.
    if (_pressTaken || upTaken) _buttonDown = _buttonUp = false;
    // Built before lifted fingers leave _takenFingers, so the Ended touch of a taken finger stays
    // hidden as well.
    _visibleTouches.clear();
    for (const Touch& touch : _touches)
        if (std::find(_takenFingers.begin(), _takenFingers.end(), touch.fingerId) == _takenFingers.end())
            _visibleTouches.push_back(touch);
    // A taken finger is forgotten once it lifts; a taken press once the button is up.
    _takenFingers.erase(std::remove_if(_takenFingers.begin(), _takenFingers.end(),
                                       [this](int finger) {
                                           return std::none_of(_touches.begin(), _touches.end(), [&](const Touch& t) {
                                               return t.fingerId == finger && t.phase != TouchPhase::Ended &&
                                                      t.phase != TouchPhase::Canceled;
                                           });
                                       }),
                        _takenFingers.end());
    _heldVisible = _buttonHeld && !_pressTaken;
    if (!_buttonHeld) _pressTaken = false;
}

// Updates the raw touch, pointer and button state from one event and tells whether the layers get
// to see it. Button events marked fromTouch are refused, so a touch does not also act as Fire1.
bool Input::Apply(const InputEvent& event) {
    switch (event.kind) {
        case InputEvent::Kind::Touch: {
            auto it = std::find_if(_touches.begin(), _touches.end(),
                                   [&](const Touch& t) { return t.fingerId == event.touch.fingerId; });
            if (event.touch.phase == TouchPhase::Began) {
                // A finger id that begins again without having ended replaces its old touch, so an
                // id is in the list at most once.
                if (it != _touches.end()) _touches.erase(it);
                _touches.push_back(event.touch);
            } else if (it != _touches.end()) {
                it->phase = event.touch.phase;
                it->position = event.touch.position;
            } else {
                return false;  // a finger we never saw begin
            }
            return true;
        }
        case InputEvent::Kind::PointerDown:
        case InputEvent::Kind::PointerUp:
            if (event.fromTouch) return false;
            _pointer = event.position;
            if (event.kind == InputEvent::Kind::PointerDown) {
                // Marks the edge only: a second press while the button is held leaves this false,
                // as a release while it is up does for _buttonUp.
                _buttonDown = !_buttonHeld;
                _buttonHeld = true;
            } else {
                _buttonUp = _buttonHeld;
                _buttonHeld = false;
            }
            return true;
        case InputEvent::Kind::PointerMove:
            // A move made by a touch still reaches the layers but leaves the pointer where it was.
            if (!event.fromTouch) _pointer = event.position;
            return true;
        case InputEvent::Kind::KeyDown:
        case InputEvent::Kind::Tap:
        case InputEvent::Kind::Text: return true;
    }
    return false;
}

Input* Input::Current() {
    Engine* engine = Engine::Current();
    return engine ? engine->GetSystem<Input>() : nullptr;
}

int Input::touchCount() {
    Input* input = Current();
    return input ? static_cast<int>(input->_visibleTouches.size()) : 0;
}

Touch Input::GetTouch(int index) {
    Input* input = Current();
    if (!input || index < 0 || index >= static_cast<int>(input->_visibleTouches.size())) return {};
    return input->_visibleTouches[static_cast<std::size_t>(index)];
}

bool Input::GetButtonDown(std::string_view button) {
    Input* input = Current();
    return input && button == "Fire1" && input->_buttonDown;
}

bool Input::GetButtonUp(std::string_view button) {
    Input* input = Current();
    return input && button == "Fire1" && input->_buttonUp;
}

bool Input::GetButton(std::string_view button) {
    Input* input = Current();
    return input && button == "Fire1" && input->_heldVisible;
}

glm::vec2 Input::pointerPosition() {
    Input* input = Current();
    return input ? input->_visiblePointer : glm::vec2(0.0f);
}

bool Input::GetKeyDown(KeyCode key) {
    Input* input = Current();
    return input && std::find(input->_keysDown.begin(), input->_keysDown.end(), key) != input->_keysDown.end();
}

// Removes one entry for the key as it reports it, so the first caller in a frame consumes that
// press.
bool Input::TakeKeyDown(KeyCode key) {
    Input* input = Current();
    if (!input) return false;
    auto it = std::find(input->_keysDown.begin(), input->_keysDown.end(), key);
    if (it == input->_keysDown.end()) return false;
    input->_keysDown.erase(it);
    return true;
}

void Input::ClaimArrows(bool claimed) {
    if (Input* input = Current()) input->_arrowsClaimed = claimed;
}

bool Input::ArrowsClaimed() {
    Input* input = Current();
    return input && input->_arrowsClaimed;
}

bool Input::CanPlay() {
    Input* input = Current();
    if (!input) return true;
    if (!input->_windowActive) return false;
    for (const InputLayer* layer : input->Layers())
        if (layer->CoversPlay()) return false;
    return true;
}

const std::vector<int>& Input::taps() {
    static const std::vector<int> none;
    Input* input = Current();
    return input ? input->_taps : none;
}

const std::string& Input::textInput() {
    static const std::string none;
    Input* input = Current();
    return input ? input->_text : none;
}

int Input::screenWidth() {
    Input* input = Current();
    // Nonzero even without an input system, so Camera::Aspect then gets 450 / 800 = 0.5625.
    return input ? input->_width : 450;
}

int Input::screenHeight() {
    Input* input = Current();
    return input ? input->_height : 800;
}

}  // namespace quorvale
