#pragma once
// What the player did this frame: touches with phases, the primary pointer button ("Fire1"), keys.
// A backend (the window, or a script in headless runs) queues events; at the start of each frame
// the queue becomes the frame's events, which go down the input chain: every engine system that is
// an InputLayer is offered them, highest rank first, and each uses what it wants (a modal layer
// uses everything). What no layer used is the frame's state that game code reads through the
// static accessors: behaviours never see an event a layer above them took.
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

// BackTab is Tab with Shift held: the focus goes back.
enum class KeyCode { None, Right, Left, Up, Down, W, A, S, D, Escape, Return, R, F11, F12, Tab, Space, Backspace, F9, H, F1, BackTab,
                     // The editor's keys.
                     Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Z, Y, C, P, Delete };

// One input event as a backend reports it.
struct InputEvent {
    enum class Kind { Touch, PointerDown, PointerUp, PointerMove, KeyDown, Tap, Text } kind = Kind::Touch;
    Touch touch;               // Touch: the finger's new phase and position
    glm::vec2 position{0.0f};  // pointer events
    // A pointer event the platform made up from a touch; dropped so one gesture is one move.
    bool fromTouch = false;
    KeyCode key = KeyCode::None;
    // KeyDown: the key is held and the keyboard repeats it. Only text editing takes repeats.
    bool repeat = false;
    int tapCount = 0;  // Tap: taps in a row (2 for a double tap)
    std::string text;  // Text: characters typed, UTF-8
};

// The frame's events on their way down the input chain, with what the layers above used.
class InputFrame {
public:
    explicit InputFrame(std::vector<InputEvent> events)
        : _events(std::move(events)), _used(_events.size(), false) {}
    const std::vector<InputEvent>& Events() const { return _events; }
    bool IsUsed(std::size_t index) const { return _used[index]; }
    void Use(std::size_t index) { _used[index] = true; }
    // A modal layer: nothing beneath it sees any of this frame's events.
    void UseAll() { _used.assign(_used.size(), true); }

private:
    std::vector<InputEvent> _events;
    std::vector<bool> _used;
};

// A layer of the input chain. Ranks, top first: the alert dialog, a full-screen ad, the canvas
// (modal overlays, then the panels' buttons and focus). Shortcuts and the board come last: they
// poll the state that is left once every layer has had the frame.
class InputLayer {
public:
    static constexpr int kDialogRank = 100;
    static constexpr int kFullScreenAdRank = 90;
    static constexpr int kCanvasRank = 50;

    virtual ~InputLayer() = default;
    virtual int InputRank() const = 0;
    // Offered the frame's events; marks those it uses.
    virtual void Route(InputFrame& frame) = 0;
    // Whether the layer covers the play, so the player cannot move: the stage clock waits.
    virtual bool CoversPlay() const { return false; }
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
    // Takes a key of this frame: a shortcut that acted on it keeps it from anything polled after.
    static bool TakeKeyDown(KeyCode key);
    // Taps completed this frame, with their tap counts.
    static const std::vector<int>& taps();
    // Characters typed this frame (UTF-8), for text fields.
    static const std::string& textInput();
    static int screenWidth();
    static int screenHeight();

    // Whether the player can play now: the window has the keyboard focus and is not minimised,
    // and no layer of the chain covers the play (a dialog, an ad, an overlay).
    static bool CanPlay();
    // While a stage is being played the board claims the arrow keys as moves: the canvas leaves
    // them alone (unless an overlay is up) instead of moving the focus with them.
    static void ClaimArrows(bool claimed);
    static bool ArrowsClaimed();
    // The window gained or lost the focus, or was minimised or restored.
    void SetWindowActive(bool active) { _windowActive = active; }
    // The events of the current frame as they came, used or not (for tests).
    const std::vector<InputEvent>& FrameEvents() const { return _frameEvents; }

private:
    static Input* Current();
    bool Apply(const InputEvent& event);
    std::vector<InputLayer*> Layers() const;
    // The frame's state for game code: what no layer used.
    void KeepUnused(const InputFrame& frame);

    std::deque<InputEvent> _queue;
    // Every finger down, and those no layer took.
    std::vector<Touch> _touches;
    std::vector<Touch> _visibleTouches;
    std::vector<KeyCode> _keysDown;
    std::vector<int> _taps;
    std::string _text;
    glm::vec2 _pointer{0.0f};
    // Where the pointer was last seen by game code: moves a layer took do not move it.
    glm::vec2 _visiblePointer{0.0f};
    bool _buttonHeld = false;
    bool _buttonDown = false;
    bool _buttonUp = false;
    // A press a layer took: its hold and release are the layer's too.
    bool _pressTaken = false;
    bool _heldVisible = false;
    // Fingers whose touch a layer took, hidden from game code until they lift.
    std::vector<int> _takenFingers;
    std::vector<InputEvent> _frameEvents;
    bool _windowActive = true;
    bool _arrowsClaimed = false;
    int _width = 450;
    int _height = 800;
};

}  // namespace quorvale
