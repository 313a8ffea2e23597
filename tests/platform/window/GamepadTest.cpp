// A game controller through SDL's virtual joystick: plugged in while the backend runs, its buttons
// and left stick become the game's keys, and it can be pulled out and plugged in again.
#include "platform/window/SdlInputBackend.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

namespace quorvale {
namespace {

class GamepadTest : public ::testing::Test {
protected:
    void SetUp() override {
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    }
    void TearDown() override {
        if (_joystick) SDL_JoystickClose(_joystick);
        if (_device >= 0) SDL_JoystickDetachVirtual(_device);
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }

    // A pad with every standard button and axis, as a controller SDL knows how to map.
    void Plug() {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "Test pad";
        _device = SDL_JoystickAttachVirtualEx(&desc);
        ASSERT_GE(_device, 0) << SDL_GetError();
        _joystick = SDL_JoystickOpen(_device);
        ASSERT_NE(_joystick, nullptr) << SDL_GetError();
        Pump();
    }
    void Unplug() {
        SDL_JoystickClose(_joystick);
        _joystick = nullptr;
        SDL_JoystickDetachVirtual(_device);
        _device = -1;
        Pump();
    }
    // Delivers what SDL has queued to the backend, as the window's event loop does.
    void Pump() {
        SDL_JoystickUpdate();
        SDL_Event event;
        while (SDL_PollEvent(&event)) backend.Handle(event);
    }
    void Press(SDL_GameControllerButton button) {
        SDL_JoystickSetVirtualButton(_joystick, button, SDL_PRESSED);
        Pump();
        SDL_JoystickSetVirtualButton(_joystick, button, SDL_RELEASED);
        Pump();
    }
    void Stick(SDL_GameControllerAxis axis, float share) {
        SDL_JoystickSetVirtualAxis(_joystick, axis, static_cast<Sint16>(share * 32767.0f));
        Pump();
    }
    std::vector<KeyCode> Keys() {
        std::vector<KeyCode> keys;
        for (const InputEvent& e : events)
            if (e.kind == InputEvent::Kind::KeyDown) keys.push_back(e.key);
        events.clear();
        return keys;
    }

    std::vector<InputEvent> events;
    SdlInputBackend backend{[this](const InputEvent& e) { events.push_back(e); }};
    int _device = -1;
    SDL_Joystick* _joystick = nullptr;
};

using KeyList = std::vector<KeyCode>;

TEST_F(GamepadTest, ButtonsOfAPadPluggedInWhileRunningAreTheGameKeys) {
    EXPECT_EQ(backend.ControllerCount(), 0u);
    Plug();
    ASSERT_EQ(backend.ControllerCount(), 1u);
    Keys();  // a fresh pad may report its resting axes

    Press(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    Press(SDL_CONTROLLER_BUTTON_DPAD_UP);
    Press(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    Press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    Press(SDL_CONTROLLER_BUTTON_A);
    Press(SDL_CONTROLLER_BUTTON_B);
    Press(SDL_CONTROLLER_BUTTON_Y);
    Press(SDL_CONTROLLER_BUTTON_START);
    Press(SDL_CONTROLLER_BUTTON_X);
    EXPECT_EQ(Keys(), (KeyList{KeyCode::Right, KeyCode::Up, KeyCode::Left, KeyCode::Down, KeyCode::Return,
                            KeyCode::Escape, KeyCode::H, KeyCode::R}));

    // Pulled out, the pad is closed; plugged in again it plays again.
    Unplug();
    EXPECT_EQ(backend.ControllerCount(), 0u);
    Plug();
    EXPECT_EQ(backend.ControllerCount(), 1u);
    Keys();
    Press(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    EXPECT_EQ(Keys(), KeyList{KeyCode::Left});
}

TEST_F(GamepadTest, TheLeftStickGivesOneMovePerPushPastItsDeadZone) {
    Plug();
    Keys();

    Stick(SDL_CONTROLLER_AXIS_LEFTX, 0.3f);  // inside the dead zone
    EXPECT_TRUE(Keys().empty());
    Stick(SDL_CONTROLLER_AXIS_LEFTX, 0.8f);
    Stick(SDL_CONTROLLER_AXIS_LEFTX, 1.0f);  // held further: no repeat
    Stick(SDL_CONTROLLER_AXIS_LEFTX, 0.4f);  // not back in the middle yet
    Stick(SDL_CONTROLLER_AXIS_LEFTX, 0.9f);
    EXPECT_EQ(Keys(), KeyList{KeyCode::Right});
    Stick(SDL_CONTROLLER_AXIS_LEFTX, 0.0f);
    Stick(SDL_CONTROLLER_AXIS_LEFTX, 0.9f);  // back and pushed again: a second move
    EXPECT_EQ(Keys(), KeyList{KeyCode::Right});
    Stick(SDL_CONTROLLER_AXIS_LEFTX, -1.0f);  // straight across to the other side
    EXPECT_EQ(Keys(), KeyList{KeyCode::Left});
    Stick(SDL_CONTROLLER_AXIS_LEFTX, 0.0f);

    // Stick y grows downwards.
    Stick(SDL_CONTROLLER_AXIS_LEFTY, -0.9f);
    Stick(SDL_CONTROLLER_AXIS_LEFTY, 0.0f);
    Stick(SDL_CONTROLLER_AXIS_LEFTY, 0.9f);
    Stick(SDL_CONTROLLER_AXIS_LEFTY, 0.0f);
    // The right stick and the triggers move nothing.
    Stick(SDL_CONTROLLER_AXIS_RIGHTX, 1.0f);
    Stick(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 1.0f);
    EXPECT_EQ(Keys(), (KeyList{KeyCode::Up, KeyCode::Down}));
}

}  // namespace
}  // namespace quorvale
