/*
 * Checks the alert dialog through the engine: what it shows, which code each way of answering
 * gives, and which input it keeps from the game. Show hands the dialog an alert whose callback
 * records the title and code in answers, the input helpers queue events, and Frame lets the dialog
 * handle them. The button codes are -1 for positive, -2 for negative and -3 for neutral, while a
 * dismissal records nothing. The dialog's widgets are found by walking the persistent scene.
 * Alerts that come while one is up wait their turn, so a test closes a dialog before expecting the
 * next.
 */
#include "platform/window/AlertDialog.h"

#include "platform/input/Input.h"
#include "platform/render/CanvasLayout.h"
#include "platform/render/Label.h"
#include "platform/render/Panel.h"
#include "platform/runtime/Engine.h"
#include "platform/ui/Button.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace quorvale {
namespace {

// An engine with the game's input and the dialog on top of its input chain: each event goes to the
// dialog first and reaches the game's state only when the dialog leaves it.
struct AlertDialogTest : ::testing::Test {
    AlertDialogTest() : input(engine.AddSystem<Input>()), dialog(engine.AddSystem<AlertDialog>(engine)) {
        // The same size is used in ButtonOnScreen to turn canvas positions into screen positions,
        // so the two must change together.
        input.SetScreenSize(450, 800);
    }

    void Send(const InputEvent& event) {
        input.Queue(event);
    }
    void Key(KeyCode key) {
        InputEvent event;
        event.kind = InputEvent::Kind::KeyDown;
        event.key = key;
        Send(event);
    }
    void Pointer(InputEvent::Kind kind, glm::vec2 at) {
        InputEvent event;
        event.kind = kind;
        event.position = at;
        Send(event);
    }
    // Runs a frame between press and release but leaves the release in the queue: the caller must
    // run a Frame before it looks at the result.
    void Click(glm::vec2 at) {
        Pointer(InputEvent::Kind::PointerDown, at);
        Frame();
        Pointer(InputEvent::Kind::PointerUp, at);
    }
    void Frame() { engine.Frame(1.0f / 60.0f); }

    // An empty caption means no such button. The callback keeps its own copy of the title, so
    // answers tells which of several alerts was answered.
    void Show(const std::string& title, const std::string& positive, const std::string& negative,
              const std::string& neutral, std::string message = "A message") {
        dialog.Present({title, std::move(message), positive, negative, neutral,
                        [this, title](int code) { answers.emplace_back(title, code); }});
    }

    // The live labels of the persistent scene, in scene order.
    std::vector<const Label*> Labels() {
        std::vector<const Label*> found;
        for (const auto& object : engine.PersistentScene().Objects()) {
            // A closed dialog's objects stay in the scene until a frame ends, so they are passed
            // over here.
            if (object->IsDestroyed()) continue;
            for (const Label* label : object->GetComponents<Label>()) found.push_back(label);
        }
        return found;
    }
    // The live buttons of the persistent scene, in scene order.
    std::vector<const Button*> Buttons() {
        std::vector<const Button*> found;
        for (const auto& object : engine.PersistentScene().Objects()) {
            if (object->IsDestroyed()) continue;
            for (const Button* button : object->GetComponents<Button>()) found.push_back(button);
        }
        return found;
    }
    // The title and message, then the buttons' captions.
    std::vector<std::string> Texts() {
        std::vector<std::string> texts;
        for (const Label* label : Labels()) texts.push_back(label->text);
        for (const Button* button : Buttons()) texts.push_back(button->text);
        return texts;
    }
    // Looks the button up afresh on each call, as a new dialog has new buttons. A missing caption
    // is reported as a test failure and gives null, which ButtonOnScreen turns into (-1, -1), a
    // point off the screen.
    const Button* ButtonNamed(const std::string& caption) {
        for (const Button* button : Buttons())
            if (button->text == caption) return button;
        ADD_FAILURE() << "no button " << caption;
        return nullptr;
    }
    // Where on the screen the button is.
    glm::vec2 ButtonOnScreen(const std::string& caption) {
        const Button* button = ButtonNamed(caption);
        return button ? CanvasLayout(450.0f, 800.0f).ToScreen(button->CanvasCentre()) : glm::vec2(-1.0f);
    }

    // Comes first because the input and the dialog are systems added to it while the members are
    // initialised.
    Engine engine;
    Input& input;
    AlertDialog& dialog;
    std::vector<std::pair<std::string, int>> answers;
};

TEST_F(AlertDialogTest, ShowsTitleMessageAndOneButtonPerCaptionLeftToRight) {
    struct Case {
        std::string positive, negative, neutral;
        std::vector<std::string> buttons;
    };
    const Case cases[] = {
        {"Rate", "No Thanks !", "Later", {"Rate", "No Thanks !", "Later"}},
        {"Cancel", "Exit", "", {"Cancel", "Exit"}},
        {"", "", "OK", {"OK"}},
    };
    for (const Case& c : cases) {
        Show("Quorvale", c.positive, c.negative, c.neutral, "Do you like the game?");
        Frame();
        std::vector<std::string> expected{"Quorvale", "Do you like the game?"};
        expected.insert(expected.end(), c.buttons.begin(), c.buttons.end());
        EXPECT_EQ(Texts(), expected);
        // Compares each button with its left neighbour; the case with a single button has nothing
        // to compare.
        for (std::size_t i = 1; i < c.buttons.size(); ++i)
            EXPECT_LT(ButtonOnScreen(c.buttons[i - 1]).x, ButtonOnScreen(c.buttons[i]).x);
        for (const Label* label : Labels()) EXPECT_EQ(label->layer, AlertDialog::kLayer) << label->text;
        for (const Button* button : Buttons()) EXPECT_EQ(button->layer, AlertDialog::kLayer) << button->text;
        // The title is the first label and the message the second, as the comparison of Texts
        // above has shown.
        EXPECT_GT(Labels()[1]->wrapWidth, 0.0f) << "the message wraps";

        // Also clears the way for the next case, whose alert would otherwise wait behind this one.
        Key(KeyCode::Escape);
        Frame();
        engine.Frame(0.0f);  // destroyed objects go at the end of a frame
        EXPECT_TRUE(Texts().empty()) << "the dialog closes when dismissed";
    }
}

TEST_F(AlertDialogTest, KeysAnswerWithTheButtonCodesAndEscapeDismissesWithoutAnAnswer) {
    struct Case {
        const char* name;
        std::string positive, negative, neutral;
        std::vector<KeyCode> keys;
        std::optional<int> code;  // nothing: no answer
        bool closes;
    };
    // Return on an untouched dialog gives the positive answer, and without a positive caption it
    // does nothing, though No is there. Once Tab has moved the focus, Return answers with the
    // focused button. Tab and BackTab go round the ends: two Tabs over two buttons lead back to
    // the first. The right arrow stops at the last button.
    const Case cases[] = {
        {"return", "Yes", "No", "Later", {KeyCode::Return}, -1, true},
        {"escape", "Yes", "No", "Later", {KeyCode::Escape}, std::nullopt, true},
        {"escape in the exit question", "Cancel", "Exit", "", {KeyCode::Escape}, std::nullopt, true},
        {"escape without negative", "Yes", "", "Later", {KeyCode::Escape}, std::nullopt, true},
        {"return without positive", "", "No", "", {KeyCode::Return}, std::nullopt, false},
        {"the focus opens on the first, space", "Cancel", "Exit", "", {KeyCode::Space}, -1, true},
        {"tab to the second, return", "Yes", "No", "Later", {KeyCode::Tab, KeyCode::Return}, -2, true},
        {"shift+tab back round to the last, return", "Yes", "No", "Later", {KeyCode::BackTab, KeyCode::Return}, -3, true},
        {"right arrow to the second, again stays, space", "Cancel", "Exit", "", {KeyCode::Right, KeyCode::Right, KeyCode::Space}, -2, true},
        {"tab around to the first, space", "Cancel", "Exit", "", {KeyCode::Tab, KeyCode::Tab, KeyCode::Space}, -1, true},
        {"tab only moves the focus", "Yes", "No", "", {KeyCode::Tab}, std::nullopt, false},
    };
    for (const Case& c : cases) {
        answers.clear();
        Show(c.name, c.positive, c.negative, c.neutral);
        Frame();
        // All keys of a case are queued with no frame between them, so a focus move has to count
        // before the key that follows it.
        for (const KeyCode key : c.keys) Key(key);
        Frame();
        Frame();  // the answer runs on the queue
        if (c.code)
            EXPECT_EQ(answers, (std::vector<std::pair<std::string, int>>{{c.name, *c.code}})) << c.name;
        else
            EXPECT_TRUE(answers.empty()) << c.name;
        EXPECT_EQ(dialog.IsShowing(), !c.closes) << c.name;
        // A case that leaves the dialog open dismisses it here, or the next alert would be queued
        // behind it and get none of its keys.
        if (dialog.IsShowing()) {
            Key(KeyCode::Escape);
            Frame();
        }
    }
}

TEST_F(AlertDialogTest, FocusAndHoverShowOnTheButtons) {
    Show("Exit", "Cancel", "Exit", "");
    Frame();
    EXPECT_TRUE(ButtonNamed("Cancel")->IsFocused()) << "the dialog opens with the focus on its first button";
    EXPECT_FALSE(ButtonNamed("Exit")->IsFocused());
    // Tab moves the focus from the first button to the second. The hover below is separate from it
    // and changes the sprite of the button under the pointer.
    Key(KeyCode::Tab);
    Frame();
    EXPECT_TRUE(ButtonNamed("Exit")->IsFocused());
    Pointer(InputEvent::Kind::PointerMove, ButtonOnScreen("Exit"));
    Frame();
    EXPECT_TRUE(ButtonNamed("Exit")->IsHovered());
    EXPECT_EQ(ButtonNamed("Exit")->CurrentSpriteName(), "button_light_hover");
    EXPECT_EQ(ButtonNamed("Cancel")->CurrentSpriteName(), "button_normal");
    EXPECT_NE(Input::pointerPosition(), ButtonOnScreen("Exit")) << "the game's buttons under the dialog see no hover";
}

TEST_F(AlertDialogTest, AClickIsAPressAndReleaseOnTheSameButton) {
    Show("Rate", "Rate", "No Thanks !", "Later");
    Frame();
    // Taken after a frame has run with the dialog up, and good for the presses below because the
    // same dialog stays open.
    const glm::vec2 rate = ButtonOnScreen("Rate"), later = ButtonOnScreen("Later");

    Pointer(InputEvent::Kind::PointerDown, rate);
    Frame();
    Pointer(InputEvent::Kind::PointerUp, later);
    Frame();
    // A corner of the screen, outside the card: a click there neither answers nor closes the
    // dialog.
    Click({5.0f, 5.0f});
    Frame();
    EXPECT_TRUE(answers.empty()) << "dragged off the button, or outside the card: no answer";

    for (const auto& [caption, code] : {std::pair{"Later", -3}, std::pair{"No Thanks !", -2}, std::pair{"Rate", -1}}) {
        answers.clear();
        // The first round uses the dialog still open from above, since nothing has answered it.
        // Each answer closes the dialog, so the later rounds show a new one.
        if (!dialog.IsShowing()) Show("Rate", "Rate", "No Thanks !", "Later");
        Frame();
        Click(ButtonOnScreen(caption));
        Frame();
        EXPECT_EQ(answers, (std::vector<std::pair<std::string, int>>{{"Rate", code}})) << caption;
    }
}

// The finger goes down and up on Exit while pointer events for the same spot arrive beside it.
// Comparing the whole list shows that just one -2 was recorded, and the touch count shows that the
// game saw no finger.
TEST_F(AlertDialogTest, AFingerTapOnAButtonAnswersOnceThoughThePointerEchoesIt) {
    Show("Exit", "Cancel", "Exit", "");
    Frame();
    const glm::vec2 exit = ButtonOnScreen("Exit");
    InputEvent touch;
    touch.kind = InputEvent::Kind::Touch;
    touch.touch.position = exit;
    Send(touch);
    Pointer(InputEvent::Kind::PointerDown, exit);  // plain pointer press, ignored: a finger holds the dialog
    Frame();
    touch.touch.phase = TouchPhase::Ended;
    Send(touch);
    InputEvent echo;
    echo.kind = InputEvent::Kind::PointerUp;
    echo.position = exit;
    // Marks the release as an echo of the finger, which has already given the answer.
    echo.fromTouch = true;
    Send(echo);
    Frame();
    EXPECT_EQ(answers, (std::vector<std::pair<std::string, int>>{{"Exit", -2}}));
    EXPECT_EQ(input.touchCount(), 0) << "the finger never reached the game";
}

TEST_F(AlertDialogTest, QueuedAlertsShowOneAtATimeAndOneAnswerPerFrame) {
    Show("First", "OK", "", "");
    Show("Second", "OK", "No", "");
    Frame();
    // The alert on screen is not counted, just the one waiting behind it.
    EXPECT_EQ(dialog.QueuedCount(), 1);
    EXPECT_EQ(Texts().front(), "First");

    // Return answers First and brings up Second within the frame. If the Escape behind it were
    // passed on, it would dismiss Second before anyone saw it, and the IsShowing check below would
    // fail.
    Key(KeyCode::Return);
    Key(KeyCode::Escape);  // same frame: meant for the first dialog, dropped with it
    Frame();
    EXPECT_EQ(answers, (std::vector<std::pair<std::string, int>>{{"First", -1}}));
    ASSERT_TRUE(dialog.IsShowing());
    // Lets the closed dialog's objects go, so that the texts read next belong to Second alone.
    engine.Frame(0.0f);
    const std::vector<std::string> second = Texts();
    EXPECT_EQ(second.front(), "Second");
    EXPECT_EQ(std::count(second.begin(), second.end(), "First"), 0);

    Key(KeyCode::Escape);
    Frame();
    EXPECT_EQ(answers, (std::vector<std::pair<std::string, int>>{{"First", -1}})) << "dismissed: no answer";
    EXPECT_FALSE(dialog.IsShowing());
}

TEST_F(AlertDialogTest, TheAnswerRunsOnTheMainThreadDuringAFrameAfterTheDialogClosed) {
    // A default thread id stands for no thread, so it shows that the callback has not run yet. The
    // flag below starts as true for a like reason: it turns false only if the callback runs and
    // finds the dialog closed.
    std::thread::id answeredOn;
    bool showingWhenAnswered = true;
    dialog.Present({"Exit", "", "Cancel", "Exit", "", [&](int) {
                        answeredOn = std::this_thread::get_id();
                        showingWhenAnswered = dialog.IsShowing();
                    }});
    Key(KeyCode::Return);
    EXPECT_EQ(answeredOn, std::thread::id()) << "nothing runs before the frame";
    Frame();
    EXPECT_EQ(answeredOn, std::this_thread::get_id());
    EXPECT_FALSE(showingWhenAnswered);
}

TEST_F(AlertDialogTest, TheGameDoesNotSeeTheDialogsInput) {
    // Whoever got the press also gets its release. This press goes to the game, so its release
    // reaches the game even with the dialog up, while the Right key queued beside it does not.
    Pointer(InputEvent::Kind::PointerDown, {10.0f, 10.0f});  // pressed before the dialog
    Frame();
    Show("Exit", "Cancel", "Exit", "");
    Pointer(InputEvent::Kind::PointerUp, {10.0f, 10.0f});
    Key(KeyCode::Right);
    Frame();
    EXPECT_TRUE(Input::GetButtonUp("Fire1")) << "a press begun under the game ends there";
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Right));

    // Now the other way round: the dialog takes the press and is then dismissed by Escape. The
    // release comes when no dialog is up and is still kept back, so the game never sees a release
    // without its press.
    Pointer(InputEvent::Kind::PointerDown, ButtonOnScreen("Cancel"));
    Frame();
    EXPECT_FALSE(Input::GetButtonDown("Fire1"));
    Key(KeyCode::Escape);  // answers while the pointer is still held on the dialog
    Frame();
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape)) << "the back key that closed the dialog is not the game's";
    Pointer(InputEvent::Kind::PointerUp, {10.0f, 10.0f});
    Frame();
    EXPECT_FALSE(Input::GetButtonUp("Fire1")) << "the release of a press the dialog took";

    // The same key as before, but with no dialog to take it, so it reaches the game.
    Key(KeyCode::Escape);
    Frame();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape)) << "with no dialog up the game has its input back";
    EXPECT_TRUE(answers.empty()) << "the dialog was dismissed";
}

TEST_F(AlertDialogTest, StaysUpThroughASceneLoad) {
    // Empty scenes will do, since the dialog's objects live in the persistent scene and not in the
    // one being replaced.
    engine.RegisterScene("Title", [](Scene&) {});
    engine.RegisterScene("Game", [](Scene&) {});
    ASSERT_TRUE(engine.LoadScene("Title"));
    Frame();
    Show("Quorvale", "Rate", "No Thanks !", "Later");
    // Requested before the new dialog has had a frame, so it has to come up and stay up across the
    // change of scene.
    ASSERT_TRUE(engine.LoadScene("Game"));
    Frame();
    Frame();
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Quorvale", "A message", "Rate", "No Thanks !", "Later"}));
    // Answering afterwards shows that the dialog still takes input and has kept its callback, and
    // is not just still drawn.
    Click(ButtonOnScreen("Later"));
    Frame();
    EXPECT_EQ(answers, (std::vector<std::pair<std::string, int>>{{"Quorvale", -3}}));
}

}  // namespace
}  // namespace quorvale
