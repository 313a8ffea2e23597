/*
 * Checks the way from queued input events through the engine's systems to the canvas widgets, and
 * what is left for the game to see. Send and Key queue events, Frame lets the systems work through
 * them, and the tests then read the button, the field and the static Input queries. An event used
 * by the canvas must not show up in those queries as well. Nothing happens until a frame runs, so
 * the checks come after Frame.
 */
#include "platform/ui/UiSystem.h"

#include "platform/input/Input.h"
#include "platform/render/CanvasLayout.h"
#include "platform/runtime/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"

#include <gtest/gtest.h>

namespace quorvale {
namespace {

// The engine's input feeding the canvas through the system, on a short wide screen where the
// canvas is letterboxed: clicks land where the canvas is drawn.
struct UiSystemTest : ::testing::Test {
    UiSystemTest() : input(engine.AddSystem<Input>()), ui(engine.AddSystem<UiSystem>()) {
        // Must match the size given to CanvasLayout in Screen; otherwise the converted points
        // would miss the widgets.
        input.SetScreenSize(1200, 700);
        SceneObject& object = engine.CreateObject("Play");
        button = &object.AddComponent<Button>();
        button->position = {375, 300};
        button->size = {200, 100};
        button->OnClick([this] { ++clicks; });
    }
    // Events carry screen positions, while the tests think in canvas units, so points are
    // converted here the way the canvas is laid out.
    glm::vec2 Screen(glm::vec2 canvas) const { return CanvasLayout(1200.0f, 700.0f).ToScreen(canvas); }
    void Send(InputEvent::Kind kind, glm::vec2 canvas) {
        InputEvent event;
        event.kind = kind;
        event.position = Screen(canvas);
        input.Queue(event);
    }
    void Key(KeyCode key) {
        InputEvent event;
        event.kind = InputEvent::Kind::KeyDown;
        event.key = key;
        input.Queue(event);
    }
    void Frame() { engine.Frame(1.0f / 60.0f); }

    // Declared before the two references, because members are initialised in this order and both
    // systems are added to the engine.
    Engine engine;
    Input& input;
    UiSystem& ui;
    Button* button = nullptr;
    int clicks = 0;
};

TEST_F(UiSystemTest, APressAndReleaseOnTheButtonClicksOnceAndHoverFollowsThePointer) {
    Send(InputEvent::Kind::PointerMove, {375, 300});
    Frame();
    EXPECT_TRUE(button->IsHovered());
    // The button covers x 275 to 475 and y 250 to 350, so press and release are at different
    // points of the same button and still make a click. The later release at y 500 is outside it.
    Send(InputEvent::Kind::PointerDown, {300, 280});
    Send(InputEvent::Kind::PointerUp, {450, 320});  // the next frame's: Input takes one change a frame
    Frame();
    EXPECT_TRUE(button->IsPressed());
    EXPECT_EQ(clicks, 0);
    Frame();
    EXPECT_EQ(clicks, 1);
    Send(InputEvent::Kind::PointerDown, {375, 300});
    Frame();
    Send(InputEvent::Kind::PointerUp, {375, 500});
    Frame();
    EXPECT_EQ(clicks, 1) << "released off the button";
}

TEST_F(UiSystemTest, ArrowKeysAreTheBoardsWhileItClaimsThemAndTheCanvasesOtherwise) {
    Input::ClaimArrows(true);
    Key(KeyCode::Right);
    Frame();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Right)) << "the board sees the move";
    EXPECT_FALSE(button->IsFocused());
    Input::ClaimArrows(false);
    // The same key as before, now unclaimed: it gives the canvas's single button the focus, and
    // the Return that follows can then click it.
    Key(KeyCode::Right);
    Frame();
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Right)) << "the canvas used it";
    EXPECT_TRUE(button->IsFocused());
    Key(KeyCode::Return);
    Frame();
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Return)) << "a key that pressed a button is no shortcut too";
    button->Object().SetActive(false);
    // A frame passes before Return is queued, so the key arrives after the canvas has had the
    // chance to drop the hidden button. With no one to use it, Return goes through to the game.
    Frame();
    Key(KeyCode::Return);
    Frame();
    EXPECT_EQ(clicks, 1) << "a hidden button is neither focused nor clicked";
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Return));
}

TEST_F(UiSystemTest, TypedTextReachesTheClickedField) {
    SceneObject& object = engine.CreateObject("Cheat");
    InputField& field = object.AddComponent<InputField>();
    field.position = {375, 800};
    field.size = {400, 90};
    // Press and release have a frame each, and the click gives the field the focus that the text
    // event needs.
    Send(InputEvent::Kind::PointerDown, {375, 800});
    Frame();
    Send(InputEvent::Kind::PointerUp, {375, 800});
    Frame();
    InputEvent typed;
    typed.kind = InputEvent::Kind::Text;
    typed.text = "15";
    input.Queue(typed);
    Frame();
    EXPECT_EQ(field.text, "15");
    EXPECT_EQ(ui.Router().FocusedField(), &field);

    // A held Backspace repeats in the field; a held key means nothing to the game otherwise.
    InputEvent held;
    held.kind = InputEvent::Kind::KeyDown;
    held.key = KeyCode::Backspace;
    input.Queue(held);
    // The second event is the repeat. "15" becomes "1" with the first and empty with the second,
    // so an ignored repeat would leave a character behind.
    held.repeat = true;
    input.Queue(held);
    Frame();
    EXPECT_EQ(field.text, "");
    // Takes the focus off the field, so that it is not what uses up the key. The repeat flag is
    // still set from above, which makes this Right a repeat too.
    ui.Router().FocusField(nullptr);
    held.key = KeyCode::Right;
    input.Queue(held);
    Frame();
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Right)) << "a repeat is no move";
}

}  // namespace
}  // namespace quorvale
