#pragma once
// What the player did this frame: touches with phases, the primary pointer button ("Fire1"), keys.
// A backend (the window, or a script in headless runs) queues events; at the start of each frame
// the queue becomes the frame's state, which game code reads through the static accessors.
#include "platform/runtime/Engine.h"

#include <glm/vec2.hpp>

#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace quorvale {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    TouchPhase phase = TouchPhase::Began;
    glm::vec2 position{0.0f};  // screen units, origin bottom-left, y up
    int tapCount = 1;
};

enum class KeyCode { None, Right, Left, Up, Down, W, A, S, D, Escape, Return, R, F11, F12, Tab, Space, Backspace, F9, H, F1 };

// One input event as a backend reports it.
struct InputEvent {
    enum class Kind { Touch, PointerDown, PointerUp, PointerMove, KeyDown, Tap, Text } kind = Kind::Touch;
    Touch touch;               // Touch: the finger's new phase and position
    glm::vec2 position{0.0f};  // pointer events
    // A pointer event the platform made up from a touch; dropped so one gesture is one move.
    bool fromTouch = false;
    KeyCode key = KeyCode::None;
    int tapCount = 0;  // Tap: taps in a row (2 for a double tap)
    std::string text;  // Text: characters typed, UTF-8
};

class Input : public EngineSystem {
public:
    // The screen in screen units (pixels of the window, or the virtual screen when headless).
    void SetScreenSize(int width, int height);
    // Queues an event for the next frame. Events queued for one frame apply in order; a finger
    // or button that changes twice waits for the next frame with its second change.
    void Queue(const InputEvent& event);
    void BeginFrame() override;

    // Game-facing state of the current frame, on the current engine's input.
    static int touchCount();
    static Touch GetTouch(int index);
    // The primary pointer button; the only button name is "Fire1".
    static bool GetButtonDown(std::string_view button);
    static bool GetButtonUp(std::string_view button);
    static bool GetButton(std::string_view button);
    static glm::vec2 pointerPosition();
    static bool GetKeyDown(KeyCode key);
    // Taps completed this frame, with their tap counts.
    static const std::vector<int>& taps();
    // Characters typed this frame (UTF-8), for text fields.
    static const std::string& textInput();
    static int screenWidth();
    static int screenHeight();

private:
    static Input* Current();
    bool Apply(const InputEvent& event);

    std::deque<InputEvent> _queue;
    std::vector<Touch> _touches;
    std::vector<KeyCode> _keysDown;
    std::vector<int> _taps;
    std::string _text;
    glm::vec2 _pointer{0.0f};
    bool _buttonHeld = false;
    bool _buttonDown = false;
    bool _buttonUp = false;
    int _width = 450;
    int _height = 800;
};

}  // namespace quorvale
