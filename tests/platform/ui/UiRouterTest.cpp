/*
 * Drives a UiRouter by hand, with no input system in between, and checks which button or field
 * gets a click, press, hover, focus or typed text. The tests build buttons with Add, hand the
 * widget lists to the router with Route, then send it pointer, key and text calls and read back
 * the clicks and the widgets' state. A Route call plays the part of a frame, so a test repeats it
 * after changing the lists or while a button slides. Canvas y grows upwards. The last test checks
 * Button and its target sprite without a router.
 */
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/UiRouter.h"
#include "platform/runtime/Engine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvale {
namespace {

// Buttons on objects of a real engine scene, routed by hand in canvas units.
struct RouterTest : ::testing::Test {
    // Makes a button and lists it for the next Route; until then the router does not know it. With
    // the default size a button at (100, 100) covers x 50 to 150 and y 60 to 140, which the points
    // in the tests rely on. The click handler keeps its own copy of the name, so clicks shows
    // which button fired and in what order.
    Button& Add(const std::string& name, glm::vec2 centre, glm::vec2 size = {100.0f, 80.0f}) {
        SceneObject& object = engine.CreateObject(name);
        Button& button = object.AddComponent<Button>();
        button.position = centre;
        button.size = size;
        button.OnClick([this, name] { clicks.push_back(name); });
        buttons.push_back(&button);
        return button;
    }
    void Route() { router.SetWidgets(buttons, fields); }
    void Click(glm::vec2 down, glm::vec2 up) {
        router.PointerDown(down);
        router.PointerUp(up);
    }

    // The engine is declared first and so destroyed last: the router and the lists below hold
    // plain pointers to widgets that live on its objects.
    Engine engine;
    UiRouter router;
    std::vector<Button*> buttons;
    std::vector<InputField*> fields;
    std::vector<std::string> clicks;
};

TEST_F(RouterTest, OnlyAPressAndReleaseOnTheSameEnabledButtonClicks) {
    Add("A", {100, 100});
    Add("B", {300, 100});
    Button& off = Add("Off", {500, 100});
    off.SetEnabled(false);
    Route();
    struct Case {
        glm::vec2 down, up;
        std::vector<std::string> clicks;
    };
    const Case cases[] = {
        {{100, 100}, {120, 110}, {"A"}},  // release anywhere on the same button
        {{100, 100}, {300, 100}, {}},     // dragged onto another button
        {{100, 100}, {100, 300}, {}},     // dragged off
        {{100, 300}, {100, 100}, {}},     // pressed off, released on
        {{500, 100}, {500, 100}, {}},     // disabled
        {{150, 140}, {150, 140}, {"A"}},  // the box's corner counts
    };
    // One router serves all the cases, so a press left over from a drag in one case must not leak
    // into the next.
    for (const Case& c : cases) {
        clicks.clear();
        Click(c.down, c.up);
        EXPECT_EQ(clicks, c.clicks) << c.down.x << "," << c.down.y << " -> " << c.up.x << "," << c.up.y;
    }
}

TEST_F(RouterTest, APressIsReportedWhenItBeginsOnAnEnabledButton) {
    Button& a = Add("A", {100, 100});
    Button& off = Add("Off", {300, 100});
    off.SetEnabled(false);
    std::vector<std::string> presses;
    a.OnPress([&] { presses.push_back("A"); });
    off.OnPress([&] { presses.push_back("Off"); });
    Route();
    router.PointerDown({100, 100});
    EXPECT_EQ(presses, std::vector<std::string>{"A"}) << "before any release";
    // Released far off the button, so the press was reported but no click follows; the last check
    // depends on that.
    router.PointerUp({100, 400});
    router.PointerDown({300, 100});
    router.PointerUp({300, 100});
    EXPECT_EQ(presses, std::vector<std::string>{"A"});
    EXPECT_TRUE(clicks.empty());
}

// The press is remembered while the pointer is away. Leaving A, whose box ends at y 140, for y 400
// drops the pressed look, and coming back restores it without a new PointerDown, so the release
// still clicks.
TEST_F(RouterTest, PressedLookFollowsThePointerAndHoverIsShownOnEnabledButtonsOnly) {
    Button& a = Add("A", {100, 100});
    Button& off = Add("Off", {300, 100});
    off.SetEnabled(false);
    Route();
    router.PointerMove({100, 100});
    EXPECT_TRUE(a.IsHovered());
    EXPECT_EQ(a.CurrentSpriteName(), "button_hover");
    router.PointerDown({100, 100});
    EXPECT_EQ(a.CurrentSpriteName(), "button_pressed");
    router.PointerMove({100, 400});
    EXPECT_FALSE(a.IsPressed());
    EXPECT_EQ(a.CurrentSpriteName(), "button_normal");
    router.PointerMove({100, 100});
    EXPECT_TRUE(a.IsPressed());
    router.PointerUp({100, 100});
    EXPECT_EQ(clicks, std::vector<std::string>{"A"});
    router.PointerMove({300, 100});
    EXPECT_FALSE(off.IsHovered());
    EXPECT_EQ(off.CurrentSpriteName(), "button_disabled");
}

TEST_F(RouterTest, TheTopLayerTakesThePressAndADisabledButtonStillCoversWhatIsBelow) {
    // Under covers -50 to 250 both ways, Over just 50 to 150 by 60 to 140. So (100, 100) lies on
    // both and (200, 200) on Under alone.
    Button& under = Add("Under", {100, 100}, {300, 300});
    Button& over = Add("Over", {100, 100});
    over.layer = 5;
    Route();
    Click({100, 100}, {100, 100});
    EXPECT_EQ(clicks, std::vector<std::string>{"Over"});
    // Changed without another Route: the router has to look at the enabled state, and further down
    // at visible, when the press comes. The click at (100, 100) now adds nothing, since Over still
    // blocks it, and the one at (200, 200) adds Under.
    over.SetEnabled(false);
    Click({100, 100}, {100, 100});
    Click({200, 200}, {200, 200});
    EXPECT_EQ(clicks, (std::vector<std::string>{"Over", "Under"}));
    under.visible = false;
    Click({200, 200}, {200, 200});
    EXPECT_EQ(clicks.size(), 2u);
}

TEST_F(RouterTest, TabVisitsEnabledButtonsInReadingOrderAndWraps) {
    // A row of two at the top, one below; the disabled one is skipped.
    Add("Bottom", {375, 200});
    // Added in a different order from the one expected, so the order of the list cannot pass for
    // reading order. The higher y comes first: 1010, 1000, then 200.
    Add("TopRight", {500, 1000});
    Add("TopLeft", {200, 1010});
    Add("Off", {375, 600}).SetEnabled(false);
    Route();
    std::vector<std::string> visited;
    // Four steps over three enabled buttons, so the last one shows the wrap back to TopLeft.
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(router.Key(KeyCode::Tab));
        visited.push_back(router.Focused()->Object().name);
    }
    EXPECT_EQ(visited, (std::vector<std::string>{"TopLeft", "TopRight", "Bottom", "TopLeft"}));
    EXPECT_TRUE(router.Focused()->IsFocused());
    // Return and Space both click the focused button, and neither moves the focus, so TopLeft is
    // clicked twice.
    ASSERT_TRUE(router.Key(KeyCode::Return));
    ASSERT_TRUE(router.Key(KeyCode::Space));
    EXPECT_EQ(clicks, (std::vector<std::string>{"TopLeft", "TopLeft"}));
}

// By position Second would be first, as y 1000 is above y 200. The focusOrder of -1 puts First
// ahead of it.
TEST_F(RouterTest, FocusOrderComesBeforeReadingOrder) {
    Add("First", {375, 200}).focusOrder = -1;
    Add("Second", {375, 1000});
    Route();
    router.Key(KeyCode::Tab);
    EXPECT_EQ(router.Focused()->Object().name, "First");
}

TEST_F(RouterTest, ArrowsMoveToTheNearestButtonThatWayOnAGrid) {
    // A 3 x 3 grid, named by row and column from the top left.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            Add(std::to_string(row) + std::to_string(column),
                {175.0f + 200.0f * static_cast<float>(column), 1000.0f - 200.0f * static_cast<float>(row)});
    Route();
    // The second argument false means the arrows are not the canvas's: the key is refused and
    // nothing gains focus.
    EXPECT_FALSE(router.Key(KeyCode::Right, false)) << "arrows left to the board";
    EXPECT_EQ(router.Focused(), nullptr);
    // With nothing focused, the first arrow does not move from anywhere; it lands on the first
    // button in reading order.
    router.Key(KeyCode::Right);
    EXPECT_EQ(router.Focused()->Object().name, "00");
    // The grid has x 175, 375, 575 and y 1000, 800, 600. From 00, Right gives 01 and two Downs
    // give 11 and 21. The third Down finds nothing lower and stays on 21, so arrows do not wrap as
    // Tab does.
    const std::pair<KeyCode, std::string> steps[] = {{KeyCode::Right, "01"}, {KeyCode::Down, "11"},
                                                     {KeyCode::Down, "21"},  {KeyCode::Down, "21"},
                                                     {KeyCode::Left, "20"},  {KeyCode::Up, "10"}};
    for (const auto& [key, expected] : steps) {
        router.Key(key);
        EXPECT_EQ(router.Focused()->Object().name, expected);
    }
}

TEST_F(RouterTest, AButtonDisabledOrGoneLosesFocusAndPress) {
    Button& a = Add("A", {100, 100});
    Add("B", {300, 100});
    Route();
    router.Key(KeyCode::Tab);
    ASSERT_EQ(router.Focused(), &a);
    a.SetEnabled(false);
    Route();
    EXPECT_EQ(router.Focused(), nullptr);
    EXPECT_FALSE(router.Key(KeyCode::Return));
    a.SetEnabled(true);
    Route();
    router.PointerDown({100, 100});
    // Only the list changes here; the button still exists in the engine. Being absent from the
    // next Route must be enough to drop the press begun above, so the release is not taken and A
    // gets no click.
    buttons.erase(buttons.begin());  // its scene went away
    Route();
    EXPECT_FALSE(router.PointerUp({100, 100}));
    EXPECT_TRUE(clicks.empty());
}

TEST_F(RouterTest, AClickedFieldTakesTypingBackspaceAndReturn) {
    SceneObject& object = engine.CreateObject("Field");
    InputField& field = object.AddComponent<InputField>();
    field.position = {375, 600};
    field.size = {400, 90};
    // Three characters make the limit easy to reach: of "1\t5x" the tab is dropped and "15x" fills
    // the field, so the "7" that follows is refused.
    field.characterLimit = 3;
    std::string submitted;
    field.OnSubmit([&](const std::string& text) { submitted = text; });
    fields.push_back(&field);
    Route();
    router.Text("9");
    EXPECT_EQ(field.text, "") << "not focused yet";
    router.PointerDown({375, 600});
    router.PointerUp({375, 600});
    EXPECT_TRUE(field.IsFocused());
    router.Text("1\t5x");
    router.Text("7");
    EXPECT_EQ(field.text, "15x") << "control characters dropped, limit kept";
    router.Key(KeyCode::Backspace);
    EXPECT_TRUE(router.Key(KeyCode::Return));
    EXPECT_EQ(submitted, "15");
    // Set directly, past the router. In UTF-8 this letter takes two bytes, so removing a single
    // byte would leave a broken character behind.
    field.text = "é";
    field.Backspace();
    EXPECT_EQ(field.text, "") << "a whole character goes";
}

// Return pressed while a panel's main button slides in presses it once it lands, unless another
// key or a press came between, or it is still sliding after the frames a key waits.
TEST_F(RouterTest, AKeyPressedAsThePanelsMainButtonSlidesInPressesItWhenItLands) {
    struct Case {
        const char* what;
        KeyCode key;
        std::vector<KeyCode> between;
        bool pointer;
        // How many Route calls see Play in a new place. The move from y 100 to 110 is the first,
        // so 3 means two more moves in the loop below.
        int slidingFrames;
        bool clicked;
    };
    const Case cases[] = {
        {"return as it slides", KeyCode::Return, {}, false, 1, true},
        {"space as it slides", KeyCode::Space, {}, false, 3, true},
        {"tab between", KeyCode::Return, {KeyCode::Tab}, false, 1, false},
        {"a press between", KeyCode::Return, {}, true, 1, false},
        {"still sliding too long", KeyCode::Return, {}, false, UiRouter::kArrivingFrames + 2, false},
    };
    for (const Case& c : cases) {
        // Each case starts with an empty list and a new router, so no earlier position, focus or
        // waiting key carries over. Buttons of earlier cases stay in the engine but are not
        // routed.
        buttons.clear();
        clicks.clear();
        router = UiRouter();
        Add("Other", {400, 600});
        Button& play = Add("Play", {100, 100});
        play.isDefault = true;
        Route();
        // Being at another place than in the last Route is what marks the button as sliding in.
        play.position = {100, 110};
        Route();
        ASSERT_EQ(router.Focused(), nullptr) << c.what << ": a sliding button takes no focus";
        // The key is taken although nothing has focus, because it waits for the main button to
        // land.
        EXPECT_TRUE(router.Key(c.key)) << c.what;
        for (const KeyCode key : c.between) router.Key(key);
        // This point hits neither button, so a press on empty canvas is enough to cancel the
        // waiting key.
        if (c.pointer) router.PointerDown({700, 1200});
        for (int frame = 1; frame < c.slidingFrames; ++frame) {
            play.position.y += 10.0f;
            Route();
        }
        EXPECT_TRUE(clicks.empty()) << c.what << ": nothing is pressed while it slides";
        // Two calls with Play unmoved let it count as landed; a key still waiting then clicks it.
        Route();
        Route();
        EXPECT_EQ(clicks, c.clicked ? std::vector<std::string>{"Play"} : std::vector<std::string>{}) << c.what;
    }
    // With no main button on its way, a key with no focus is not taken.
    buttons.clear();
    router = UiRouter();
    Add("Plain", {100, 100});
    Route();
    router.ClearFocus();
    EXPECT_FALSE(router.Key(KeyCode::Return));
}

// A target sprite is updated at once by SetTarget and by later state changes, with no frame
// needed. After UseOneSprite the name stays fixed, even for a disabled button, while Click still
// refuses because the button is disabled.
TEST(ButtonTest, OneSpriteForEveryStateAndATargetSpriteFollowsTheState) {
    Engine engine;
    SceneObject& object = engine.CreateObject("Stage");
    Sprite& sprite = object.AddComponent<Sprite>();
    Button& button = object.AddComponent<Button>();
    button.SetTarget(sprite);
    EXPECT_EQ(sprite.spriteName, "button_normal");
    button.SetPressed(true);
    EXPECT_EQ(sprite.spriteName, "button_pressed");
    button.UseOneSprite("level_item_1");
    button.SetEnabled(false);
    EXPECT_EQ(sprite.spriteName, "level_item_1");
    EXPECT_FALSE(button.Click());
}

}  // namespace
}  // namespace quorvale
