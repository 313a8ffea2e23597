// A virtual gamepad plugged into SDL plays the stage through the real game: its stick and D-pad
// events pass the SDL backend into the game's input and move the piece.
#include "game/GameHarness.h"
#include "platform/window/SdlInputBackend.h"
#include "puzzle/GameController.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace quorvale::test {
namespace {

TEST(GamepadPlay, TheStickAndTheDpadOfAVirtualPadClearAStage) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    GameHarness h;
    // Right to the corner, then down onto the coin, which clears.
    h.Load({"#####", "#S..#", "###.#", "###C#", "#####"}, 2, true);
    SdlInputBackend backend([&](const InputEvent& e) { h.GetInput().Queue(e); });

    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    const int device = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(device, 0) << SDL_GetError();
    SDL_Joystick* joystick = SDL_JoystickOpen(device);
    const auto pump = [&] {
        SDL_JoystickUpdate();
        SDL_Event event;
        while (SDL_PollEvent(&event)) backend.Handle(event);
        h.Step();
    };
    pump();
    ASSERT_EQ(backend.ControllerCount(), 1u);

    const float startX = h.PiecePosition().x;
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, 30000);
    pump();
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, 32000);  // held: no second move
    pump();
    EXPECT_TRUE(h.RunUntilSettled());
    EXPECT_GT(h.PiecePosition().x, startX) << "the stick moved the piece right";
    ASSERT_EQ(h.Moves().size(), 1u);
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, 0);
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDL_PRESSED);
    pump();
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDL_RELEASED);
    pump();
    h.RunSeconds(2.0f);
    EXPECT_EQ(h.Moves().size(), 2u);
    EXPECT_EQ(h.Game().State(), GameController::StageState::Cleared);

    SDL_JoystickClose(joystick);
    SDL_JoystickDetachVirtual(device);
    pump();
    EXPECT_EQ(backend.ControllerCount(), 0u);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

}  // namespace
}  // namespace quorvale::test
