#pragma once
// Turns SDL events into the input events the game reads: fingers into touches, the left mouse
// button into the pointer (marked when SDL made it up from a touch, so one gesture is one move),
// the game's keys, and double clicks or double taps into taps of two. Screen positions are in
// points with the origin at the bottom-left. A game controller plays as the keys do: the D-pad and
// the left stick are the arrow keys (one press per push of the stick past its dead zone), A is
// Return (press the focused button), B is Escape (back), Y is H (hint), Start is R (reset or retry).
// Controllers are opened as they are plugged in and closed as they go.
#include "platform/input/Input.h"

#include <SDL_events.h>
#include <SDL_gamecontroller.h>
#include <glm/vec2.hpp>

#include <cstdint>
#include <functional>
#include <vector>

namespace quorvale {

class SdlInputBackend {
public:
    using Sink = std::function<void(const InputEvent&)>;

    // A finger lifted within this long of the previous tap, and this close to it, makes a double tap.
    static constexpr std::uint32_t kDoubleTapMilliseconds = 400;
    static constexpr float kDoubleTapDistance = 40.0f;
    // A finger held no longer than this and moved no further than this is a tap.
    static constexpr std::uint32_t kTapMilliseconds = 300;
    static constexpr float kTapTravel = 20.0f;

    explicit SdlInputBackend(Sink sink) : _sink(std::move(sink)) {}
    ~SdlInputBackend();
    SdlInputBackend(const SdlInputBackend&) = delete;
    SdlInputBackend& operator=(const SdlInputBackend&) = delete;

    // The window's size in points, for placing touches and flipping y.
    void SetWindowSize(int width, int height);
    // Translates one event; true when it was input the game reads.
    bool Handle(const SDL_Event& event);

    // The game's key for an SDL key, or KeyCode::None.
    static KeyCode KeyFor(SDL_Keycode key);
    // The game's key for a game controller button, or KeyCode::None.
    static KeyCode KeyForButton(std::uint8_t button);

    // The stick counts as pushed past this share of its travel, and as back in the middle below the
    // second one; a push gives one arrow, and the stick must come back before it gives another.
    static constexpr float kStickPush = 0.5f;
    static constexpr float kStickRelease = 0.3f;
    // Controllers open now.
    std::size_t ControllerCount() const { return _controllers.size(); }
    // Rumbles every open controller for the milliseconds; false when none could.
    bool Rumble(std::int64_t milliseconds) const;

private:
    struct Finger {
        SDL_FingerID sdlId = 0;
        int id = 0;
        glm::vec2 start{0.0f};
        std::uint32_t downAt = 0;
    };
    glm::vec2 FromNormalised(float x, float y) const;
    glm::vec2 FromWindow(int x, int y) const;
    void HandleFinger(const SDL_TouchFingerEvent& finger, std::uint32_t type);
    void NoteTap(const glm::vec2& at, std::uint32_t time);

    struct Pad {
        SDL_GameController* controller = nullptr;
        SDL_JoystickID id = -1;
        int stickX = 0;  // the direction each stick axis was last pushed: -1, 0 or +1
        int stickY = 0;
    };
    void OpenController(int deviceIndex);
    void CloseController(SDL_JoystickID id);
    void HandleStick(const SDL_ControllerAxisEvent& axis);

    Sink _sink;
    std::vector<Pad> _controllers;
    float _width = 450.0f;
    float _height = 800.0f;
    std::vector<Finger> _fingers;
    bool _hasTap = false;
    glm::vec2 _tapAt{0.0f};
    std::uint32_t _tapTime = 0;
};

}  // namespace quorvale
