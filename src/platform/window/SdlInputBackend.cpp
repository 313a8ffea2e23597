/*
 * Handle is the way in for SDL events: it translates one and passes the result to _sink before
 * returning, so one SDL event can send none, one or two input events. Keys and buttons are plain
 * lookups, while sticks, fingers and taps depend on state kept between events in _controllers,
 * _fingers and the last tap. Mouse and finger positions are flipped with the stored window size,
 * so SetWindowSize has to follow the window for them to land correctly.
 */
#include "platform/window/SdlInputBackend.h"

#include <SDL_mouse.h>
#include <SDL_touch.h>
#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace quorvale {

// The class cannot be copied, so no second owner closes these handles again.
SdlInputBackend::~SdlInputBackend() {
    for (const Pad& pad : _controllers) SDL_GameControllerClose(pad.controller);
}

void SdlInputBackend::OpenController(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    // The device index is good only for opening. The instance id is what later axis and removal
    // events carry, so it is the one stored.
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    // SDL announces the controllers present at start as added, and may announce one twice.
    if (std::any_of(_controllers.begin(), _controllers.end(), [&](const Pad& pad) { return pad.id == id; })) return;
    if (SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex)) _controllers.push_back({controller, id});
}

bool SdlInputBackend::Rumble(std::int64_t milliseconds) const {
    // Clamped before the narrowing cast: -5 becomes 0 rather than a huge unsigned duration, and
    // 60000 becomes 10000.
    const auto duration = static_cast<Uint32>(std::clamp<std::int64_t>(milliseconds, 0, 10'000));
    bool rumbled = false;
    // |= does not short-circuit, so the remaining controllers still rumble after one has
    // succeeded.
    for (const Pad& pad : _controllers) rumbled |= SDL_GameControllerRumble(pad.controller, 0xC000, 0xC000, duration) == 0;
    return rumbled;
}

void SdlInputBackend::CloseController(SDL_JoystickID id) {
    auto pad = std::find_if(_controllers.begin(), _controllers.end(), [&](const Pad& p) { return p.id == id; });
    // A removal can name a device that was not opened here, such as a joystick SDL does not know
    // as a game controller.
    if (pad == _controllers.end()) return;
    SDL_GameControllerClose(pad->controller);
    _controllers.erase(pad);
}

void SdlInputBackend::HandleStick(const SDL_ControllerAxisEvent& axis) {
    if (axis.axis != SDL_CONTROLLER_AXIS_LEFTX && axis.axis != SDL_CONTROLLER_AXIS_LEFTY) return;
    auto pad = std::find_if(_controllers.begin(), _controllers.end(), [&](const Pad& p) { return p.id == axis.which; });
    if (pad == _controllers.end()) return;
    const bool horizontal = axis.axis == SDL_CONTROLLER_AXIS_LEFTX;
    // The axes are tracked apart, so a diagonal push gives one arrow for each.
    int& pushed = horizontal ? pad->stickX : pad->stickY;
    const float value = static_cast<float>(axis.value) / 32767.0f;
    const int direction = value >= kStickPush ? 1 : value <= -kStickPush ? -1 : 0;
    if (direction == 0) {
        // Between the two thresholds the old push stands, so a stick trembling near 0.5 does not
        // repeat. For example 0.6 sends an arrow, 0.4 then 0.6 send nothing, and 0.2 clears the
        // push so that the next 0.6 sends again.
        if (std::abs(value) < kStickRelease) pushed = 0;
        return;
    }
    if (direction == pushed) return;  // held: no repeat
    // A flick straight from one side to the other gets here without passing the middle, and sends
    // the new arrow at once.
    pushed = direction;
    InputEvent out;
    out.kind = InputEvent::Kind::KeyDown;
    // SDL's stick y grows downwards.
    if (horizontal) out.key = direction > 0 ? KeyCode::Right : KeyCode::Left;
    else out.key = direction > 0 ? KeyCode::Down : KeyCode::Up;
    _sink(out);
}

KeyCode SdlInputBackend::KeyForButton(std::uint8_t button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return KeyCode::Up;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return KeyCode::Down;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return KeyCode::Left;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return KeyCode::Right;
        case SDL_CONTROLLER_BUTTON_A: return KeyCode::Return;
        case SDL_CONTROLLER_BUTTON_B: return KeyCode::Escape;
        case SDL_CONTROLLER_BUTTON_Y: return KeyCode::H;
        case SDL_CONTROLLER_BUTTON_START: return KeyCode::R;
        default: return KeyCode::None;
    }
}

void SdlInputBackend::SetWindowSize(int width, int height) {
    // At least 1 each way, so a size of zero does not collapse touches onto one point.
    _width = static_cast<float>(std::max(width, 1));
    _height = static_cast<float>(std::max(height, 1));
}

// Touches arrive as shares of the window with y growing downwards: in a 450 x 800 window, (0.5,
// 0.25) becomes (225, 600).
glm::vec2 SdlInputBackend::FromNormalised(float x, float y) const { return {x * _width, (1.0f - y) * _height}; }

glm::vec2 SdlInputBackend::FromWindow(int x, int y) const {
    return {static_cast<float>(x), _height - static_cast<float>(y)};
}

KeyCode SdlInputBackend::KeyFor(SDL_Keycode key) {
    switch (key) {
        case SDLK_RIGHT: return KeyCode::Right;
        case SDLK_LEFT: return KeyCode::Left;
        case SDLK_UP: return KeyCode::Up;
        case SDLK_DOWN: return KeyCode::Down;
        case SDLK_w: return KeyCode::W;
        case SDLK_a: return KeyCode::A;
        case SDLK_s: return KeyCode::S;
        case SDLK_d: return KeyCode::D;
        case SDLK_ESCAPE: return KeyCode::Escape;
        // Android's back button arrives as this key and so acts as Escape.
        case SDLK_AC_BACK: return KeyCode::Escape;
        case SDLK_RETURN: return KeyCode::Return;
        case SDLK_KP_ENTER: return KeyCode::Return;
        case SDLK_r: return KeyCode::R;
        case SDLK_h: return KeyCode::H;
        case SDLK_F11: return KeyCode::F11;
        case SDLK_F12: return KeyCode::F12;
        case SDLK_F9: return KeyCode::F9;
        case SDLK_F1: return KeyCode::F1;
        case SDLK_TAB: return KeyCode::Tab;
        case SDLK_SPACE: return KeyCode::Space;
        case SDLK_BACKSPACE: return KeyCode::Backspace;
        case SDLK_1: case SDLK_KP_1: return KeyCode::Digit1;
        case SDLK_2: case SDLK_KP_2: return KeyCode::Digit2;
        case SDLK_3: case SDLK_KP_3: return KeyCode::Digit3;
        case SDLK_4: case SDLK_KP_4: return KeyCode::Digit4;
        case SDLK_5: case SDLK_KP_5: return KeyCode::Digit5;
        case SDLK_6: case SDLK_KP_6: return KeyCode::Digit6;
        case SDLK_z: return KeyCode::Z;
        case SDLK_y: return KeyCode::Y;
        case SDLK_c: return KeyCode::C;
        case SDLK_p: return KeyCode::P;
        case SDLK_DELETE: return KeyCode::Delete;
        default: return KeyCode::None;
    }
}

bool SdlInputBackend::Handle(const SDL_Event& event) {
    InputEvent out;
    switch (event.type) {
        case SDL_KEYDOWN: {
            // Held keys repeat, marked so: a move is one press, a text field takes the repeats.
            out.kind = InputEvent::Kind::KeyDown;
            out.key = KeyFor(event.key.keysym.sym);
            out.repeat = event.key.repeat != 0;
            // KeyFor sees no modifiers, so Shift+Tab is told apart here; KMOD_SHIFT matches either
            // shift key.
            if (out.key == KeyCode::Tab && (event.key.keysym.mod & KMOD_SHIFT)) out.key = KeyCode::BackTab;
            if (out.key == KeyCode::None) return false;
            _sink(out);
            return true;
        }
        case SDL_CONTROLLERDEVICEADDED:
            // For an added device which is a device index; for a removed one it is the instance
            // id. The two are not interchangeable.
            OpenController(event.cdevice.which);
            return false;
        case SDL_CONTROLLERDEVICEREMOVED:
            CloseController(event.cdevice.which);
            return false;
        case SDL_CONTROLLERAXISMOTION:
            HandleStick(event.caxis);
            // Reported as input even when HandleStick sends nothing, as for a held stick or
            // another axis.
            return true;
        case SDL_CONTROLLERBUTTONDOWN:
            out.kind = InputEvent::Kind::KeyDown;
            out.key = KeyForButton(event.cbutton.button);
            if (out.key == KeyCode::None) return false;
            _sink(out);
            return true;
        case SDL_TEXTINPUT:
            out.kind = InputEvent::Kind::Text;
            out.text = event.text.text;
            _sink(out);
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (event.button.button != SDL_BUTTON_LEFT) return false;
            const bool down = event.type == SDL_MOUSEBUTTONDOWN;
            out.kind = down ? InputEvent::Kind::PointerDown : InputEvent::Kind::PointerUp;
            out.position = FromWindow(event.button.x, event.button.y);
            // SDL also makes mouse events out of touches; the mark lets the receiver tell them
            // from a real mouse.
            out.fromTouch = event.button.which == SDL_TOUCH_MOUSEID;
            _sink(out);
            // A touch's double tap is found from the fingers themselves.
            if (!down && !out.fromTouch && event.button.clicks >= 2) {
                InputEvent tap;
                tap.kind = InputEvent::Kind::Tap;
                // SDL keeps counting quick clicks, so a third one sends another Tap, with a
                // tapCount of 3. The PointerUp has gone out before it.
                tap.tapCount = event.button.clicks;
                _sink(tap);
            }
            return true;
        }
        case SDL_MOUSEMOTION:
            out.kind = InputEvent::Kind::PointerMove;
            out.position = FromWindow(event.motion.x, event.motion.y);
            out.fromTouch = event.motion.which == SDL_TOUCH_MOUSEID;
            _sink(out);
            return true;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            HandleFinger(event.tfinger, event.type);
            return true;
        default:
            return false;
    }
}

void SdlInputBackend::HandleFinger(const SDL_TouchFingerEvent& finger, std::uint32_t type) {
    const glm::vec2 at = FromNormalised(finger.x, finger.y);
    auto known = std::find_if(_fingers.begin(), _fingers.end(), [&](const Finger& f) { return f.sdlId == finger.fingerId; });
    InputEvent out;
    out.kind = InputEvent::Kind::Touch;
    out.touch.position = at;
    if (type == SDL_FINGERDOWN) {
        // A finger that goes down again under a known SDL id replaces its old entry, so no id is
        // listed twice and the old touch id is free for reuse.
        if (known != _fingers.end()) _fingers.erase(known);
        // The lowest id no finger holds, as phone touch ids go.
        int id = 0;
        while (std::any_of(_fingers.begin(), _fingers.end(), [&](const Finger& f) { return f.id == id; })) ++id;
        // With touches 0 and 1 down, lifting 0 lets the next finger take 0 while the other keeps
        // 1.
        _fingers.push_back({finger.fingerId, id, at, finger.timestamp});
        out.touch.fingerId = id;
        out.touch.phase = TouchPhase::Began;
        _sink(out);
        return;
    }
    if (known == _fingers.end()) return;  // a finger that went down before the window saw it
    out.touch.fingerId = known->id;
    if (type == SDL_FINGERMOTION) {
        out.touch.phase = TouchPhase::Moved;
        _sink(out);
        return;
    }
    out.touch.phase = TouchPhase::Ended;
    // Copied because erasing invalidates known, and the tap test below still needs the start point
    // and time.
    const Finger lifted = *known;
    _fingers.erase(known);
    _sink(out);
    // Travel is measured from start to lift, not along the path. Timestamps are unsigned, so the
    // difference stays right when SDL's millisecond counter wraps.
    if (finger.timestamp - lifted.downAt <= kTapMilliseconds && glm::distance(lifted.start, at) <= kTapTravel)
        NoteTap(at, finger.timestamp);
}

void SdlInputBackend::NoteTap(const glm::vec2& at, std::uint32_t time) {
    // Times are those of the lifts. Taps in one place at 1000, 1300 and 1600 ms give one double
    // tap at 1300; the third is only remembered.
    if (_hasTap && time - _tapTime <= kDoubleTapMilliseconds && glm::distance(_tapAt, at) <= kDoubleTapDistance) {
        InputEvent tap;
        tap.kind = InputEvent::Kind::Tap;
        tap.tapCount = 2;
        _sink(tap);
        _hasTap = false;  // a third tap starts a new pair
        return;
    }
    // A first tap, or one too late or too far from the last, becomes the one the next tap is
    // compared with.
    _hasTap = true;
    _tapAt = at;
    _tapTime = time;
}

}  // namespace quorvale
