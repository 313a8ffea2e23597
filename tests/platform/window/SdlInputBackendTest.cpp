/*
 * Hands hand-built SDL events to SdlInputBackend::Handle and inspects the InputEvents its callback
 * appends to a list. The tests cover mouse, touch, keyboard, controller buttons and typed text
 * without opening a window or a device. Handle's return value tells whether an event was used, and
 * tests that send several groups of events clear the list between them.
 */
#include "platform/window/SdlInputBackend.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

namespace quorvale {
namespace {

// A backend for a 450 × 800 point window whose events land in a list.
class SdlInputBackendTest : public ::testing::Test {
protected:
    // The window size has to be set before any pointer or finger event, as positions are worked
    // out from it.
    SdlInputBackendTest() : backend([this](const InputEvent& e) { events.push_back(e); }) {
        backend.SetWindowSize(450, 800);
    }

    // Takes x and y in window points from the top left, as SDL reports them. Passing
    // SDL_TOUCH_MOUSEID as which marks the event as one SDL made up from a touch.
    static SDL_Event Button(Uint32 type, int x, int y, Uint8 clicks, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        e.button.clicks = clicks;
        e.button.which = which;
        return e;
    }
    // Finger positions are fractions of the window from 0 to 1, again from the top left, and ms is
    // the timestamp by which taps are timed.
    static SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y, Uint32 ms) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        e.tfinger.timestamp = ms;
        return e;
    }
    static SDL_Event Key(SDL_Keycode key, Uint8 repeat = 0) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = key;
        e.key.repeat = repeat;
        return e;
    }
    // Counts double taps alone: a Tap with any other tapCount adds nothing.
    int Taps() const {
        int taps = 0;
        for (const InputEvent& e : events) taps += e.kind == InputEvent::Kind::Tap && e.tapCount == 2;
        return taps;
    }

    // Declared before the backend, so the list its callback writes to is built first and destroyed
    // last.
    std::vector<InputEvent> events;
    SdlInputBackend backend;
};

TEST_F(SdlInputBackendTest, PointerPositionsFlipToABottomLeftOrigin) {
    backend.Handle(Button(SDL_MOUSEBUTTONDOWN, 100, 700, 1));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, InputEvent::Kind::PointerDown);
    // The y value is turned over within the height of 800: 800 - 700 = 100.
    EXPECT_EQ(events[0].position, glm::vec2(100.0f, 100.0f));
    EXPECT_FALSE(events[0].fromTouch);
    SDL_Event right = Button(SDL_MOUSEBUTTONDOWN, 1, 1, 1);
    right.button.button = SDL_BUTTON_RIGHT;
    // A right press is reported as unused and adds no event, so the count stays at one.
    EXPECT_FALSE(backend.Handle(right));
    EXPECT_EQ(events.size(), 1u);
}

// Finger and made-up press name the same spot: 0.5 × 450 = 225 across, and (1 - 0.25) × 800 = 600
// up, which equals 800 - 200 for the mouse.
TEST_F(SdlInputBackendTest, APressMadeUpFromATouchIsMarkedSoTheGameTakesItOnce) {
    backend.Handle(Finger(SDL_FINGERDOWN, 77, 0.5f, 0.25f, 1000));
    backend.Handle(Button(SDL_MOUSEBUTTONDOWN, 225, 200, 1, SDL_TOUCH_MOUSEID));
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, InputEvent::Kind::Touch);
    EXPECT_EQ(events[0].touch.phase, TouchPhase::Began);
    EXPECT_EQ(events[0].touch.position, glm::vec2(225.0f, 600.0f));
    EXPECT_EQ(events[1].kind, InputEvent::Kind::PointerDown);
    EXPECT_TRUE(events[1].fromTouch);
    // Its double tap comes from the fingers, not from the made-up clicks.
    backend.Handle(Button(SDL_MOUSEBUTTONUP, 225, 200, 2, SDL_TOUCH_MOUSEID));
    EXPECT_EQ(Taps(), 0);
}

// For a real mouse the double tap rests on SDL's click count on release, so no timestamps are set
// here.
TEST_F(SdlInputBackendTest, ADoubleClickIsATapOfTwo) {
    backend.Handle(Button(SDL_MOUSEBUTTONUP, 10, 10, 1));
    EXPECT_EQ(Taps(), 0);
    backend.Handle(Button(SDL_MOUSEBUTTONUP, 10, 10, 2));
    EXPECT_EQ(Taps(), 1);
    EXPECT_EQ(events.back().kind, InputEvent::Kind::Tap);
    EXPECT_EQ(events[events.size() - 2].kind, InputEvent::Kind::PointerUp) << "the release comes before the tap";
}

// One second tap to follow a fixed first one. The down time is an absolute timestamp in
// milliseconds, x is a fraction of the window width, and taps is the number of double taps
// expected.
struct TapCase {
    const char* name;
    Uint32 secondDownMs;
    float secondX;
    Uint32 heldMs;
    int taps;
};

class DoubleTapTest : public SdlInputBackendTest, public ::testing::WithParamInterface<TapCase> {};

// The first tap goes down at 1000 and lifts at 1080. Quick follows 120 ms after that lift and
// counts; TooLate follows after 520 ms. TooFarApart lands 0.3 × 450 = 135 points away, and
// SecondHeldLong starts early enough but stays down for 500 ms. The two taps use different finger
// ids, so a match cannot depend on the id.
TEST_P(DoubleTapTest, TwoQuickTapsInOnePlaceMakeADoubleTap) {
    const TapCase& c = GetParam();
    backend.Handle(Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f, 1000));
    backend.Handle(Finger(SDL_FINGERUP, 1, 0.5f, 0.5f, 1080));
    backend.Handle(Finger(SDL_FINGERDOWN, 2, c.secondX, 0.5f, c.secondDownMs));
    backend.Handle(Finger(SDL_FINGERUP, 2, c.secondX, 0.5f, c.secondDownMs + c.heldMs));
    EXPECT_EQ(Taps(), c.taps);
}

INSTANTIATE_TEST_SUITE_P(Taps, DoubleTapTest,
                         ::testing::Values(TapCase{"Quick", 1200, 0.5f, 80, 1}, TapCase{"TooLate", 1600, 0.5f, 80, 0},
                                           TapCase{"TooFarApart", 1200, 0.8f, 80, 0},
                                           TapCase{"SecondHeldLong", 1100, 0.5f, 500, 0}),
                         [](const auto& tap) { return std::string(tap.param.name); });

// SDL's ids 9001 and 9002 become 0 and 1 in the order the fingers land, and each finger keeps its
// number until it lifts.
TEST_F(SdlInputBackendTest, FingersGetSmallIdsAndEndAsTheyLift) {
    backend.Handle(Finger(SDL_FINGERDOWN, 9001, 0.1f, 0.1f, 0));
    backend.Handle(Finger(SDL_FINGERDOWN, 9002, 0.2f, 0.2f, 0));
    backend.Handle(Finger(SDL_FINGERMOTION, 9002, 0.3f, 0.2f, 10));
    backend.Handle(Finger(SDL_FINGERUP, 9001, 0.1f, 0.1f, 20));
    backend.Handle(Finger(SDL_FINGERUP, 4242, 0.1f, 0.1f, 20));  // never went down
    // Five calls give four events: the lift of a finger that never went down is dropped.
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].touch.fingerId, 0);
    EXPECT_EQ(events[1].touch.fingerId, 1);
    EXPECT_EQ(events[2].touch.phase, TouchPhase::Moved);
    EXPECT_EQ(events[2].touch.fingerId, 1);
    EXPECT_EQ(events[3].touch.phase, TouchPhase::Ended);
    EXPECT_EQ(events[3].touch.fingerId, 0);
}

TEST_F(SdlInputBackendTest, KeysMapToTheGamesKeysOncePerPress) {
    const std::pair<SDL_Keycode, KeyCode> keys[] = {
        {SDLK_RIGHT, KeyCode::Right}, {SDLK_LEFT, KeyCode::Left},     {SDLK_UP, KeyCode::Up},   {SDLK_DOWN, KeyCode::Down},
        {SDLK_w, KeyCode::W},         {SDLK_a, KeyCode::A},           {SDLK_s, KeyCode::S},     {SDLK_d, KeyCode::D},
        {SDLK_ESCAPE, KeyCode::Escape}, {SDLK_RETURN, KeyCode::Return}, {SDLK_r, KeyCode::R}, {SDLK_F11, KeyCode::F11},
        {SDLK_F12, KeyCode::F12},     {SDLK_TAB, KeyCode::Tab},       {SDLK_SPACE, KeyCode::Space},
        {SDLK_BACKSPACE, KeyCode::Backspace}};
    for (const auto& [sdl, key] : keys) {
        events.clear();
        EXPECT_TRUE(backend.Handle(Key(sdl)));
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].kind, InputEvent::Kind::KeyDown);
        EXPECT_EQ(events[0].key, key);
    }
    events.clear();
    // A repeat is still delivered and reported as used; the flag is what lets a receiver tell it
    // from a fresh press.
    EXPECT_TRUE(backend.Handle(Key(SDLK_RIGHT, 1)));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(events[0].repeat) << "a held key's repeats are marked: only text editing takes them";
    events.clear();
    SDL_Event shiftTab = Key(SDLK_TAB);
    // Shift turns Tab into a key code of its own, so receivers need not look at modifiers.
    shiftTab.key.keysym.mod = KMOD_LSHIFT;
    EXPECT_TRUE(backend.Handle(shiftTab));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].key, KeyCode::BackTab);
    events.clear();
    // A key outside the table is reported as unused and produces nothing.
    EXPECT_FALSE(backend.Handle(Key(SDLK_q)));
    EXPECT_TRUE(events.empty());
}

TEST_F(SdlInputBackendTest, AControllerWorksTheScreensAsTheKeysDoAndTypedTextArrives) {
    // KeyCode::None marks a button with no game key, for which Handle must return false and send
    // no event.
    const std::pair<Uint8, KeyCode> buttons[] = {{SDL_CONTROLLER_BUTTON_DPAD_UP, KeyCode::Up},
                                                 {SDL_CONTROLLER_BUTTON_DPAD_DOWN, KeyCode::Down},
                                                 {SDL_CONTROLLER_BUTTON_DPAD_LEFT, KeyCode::Left},
                                                 {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, KeyCode::Right},
                                                 {SDL_CONTROLLER_BUTTON_A, KeyCode::Return},
                                                 {SDL_CONTROLLER_BUTTON_B, KeyCode::Escape},
                                                 {SDL_CONTROLLER_BUTTON_Y, KeyCode::H},
                                                 {SDL_CONTROLLER_BUTTON_START, KeyCode::R},
                                                 {SDL_CONTROLLER_BUTTON_X, KeyCode::None}};
    for (const auto& [button, key] : buttons) {
        events.clear();
        SDL_Event e{};
        e.type = SDL_CONTROLLERBUTTONDOWN;
        e.cbutton.button = button;
        EXPECT_EQ(backend.Handle(e), key != KeyCode::None);
        if (key == KeyCode::None) {
            EXPECT_TRUE(events.empty());
            continue;
        }
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].key, key);
    }
    events.clear();
    SDL_Event typed{};
    typed.type = SDL_TEXTINPUT;
    // SDL keeps typed text in a fixed array inside the event, so the string is copied in, bounded
    // by the array's size and terminated.
    SDL_strlcpy(typed.text.text, "15", sizeof(typed.text.text));
    EXPECT_TRUE(backend.Handle(typed));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, InputEvent::Kind::Text);
    EXPECT_EQ(events[0].text, "15");
}

}  // namespace
}  // namespace quorvale
