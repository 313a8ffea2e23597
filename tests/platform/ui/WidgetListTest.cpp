#include "platform/ui/WidgetList.h"

#include "platform/runtime/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvale {
namespace {

std::vector<std::string> Names(const std::vector<Button*>& buttons) {
    std::vector<std::string> names;
    for (const Button* button : buttons) names.push_back(button->Object().name);
    return names;
}

// The list keeps its walk over the objects between frames; every change to what the scenes hold
// must still show in the next collection.
TEST(WidgetListTest, FollowsAddedDestroyedHiddenAndMovedWidgetsBetweenCollections) {
    Engine engine;
    WidgetList list;
    SceneObject& first = engine.CreateObject("First");
    first.AddComponent<Button>();
    engine.CreateObject("Plain");
    list.Collect(engine);
    EXPECT_EQ(Names(list.buttons), std::vector<std::string>{"First"});

    // A widget added to an object that had none, and a new object's field.
    SceneObject& plain = *engine.ActiveScene().Objects()[1];
    plain.AddComponent<Button>();
    engine.CreateObject("Field").AddComponent<InputField>();
    list.Collect(engine);
    EXPECT_EQ(Names(list.buttons), (std::vector<std::string>{"First", "Plain"}));
    EXPECT_EQ(list.fields.size(), 1u);

    // Inactive and hidden: out of the lists, back when active again.
    first.SetActive(false);
    list.Collect(engine);
    EXPECT_EQ(Names(list.buttons), std::vector<std::string>{"Plain"});
    first.SetActive(true);
    first.GetComponent<Button>()->visible = false;
    list.Collect(engine);
    EXPECT_EQ(list.buttons.size(), 2u);
    EXPECT_EQ(list.shown.size(), 2u);  // the other button and the field

    // Destroyed: gone at once, and nothing of it is touched once it is freed after a frame.
    engine.Destroy(plain);
    list.Collect(engine);
    EXPECT_EQ(Names(list.buttons), std::vector<std::string>{"First"});
    engine.Frame(1.0f / 60.0f);
    list.Collect(engine);
    EXPECT_EQ(Names(list.buttons), std::vector<std::string>{"First"});

    // Moved to the persistent scene: listed first, once.
    SceneObject& kept = engine.CreateObject("Kept");
    kept.AddComponent<Button>();
    list.Collect(engine);
    engine.DontDestroyOnLoad(kept);
    list.Collect(engine);
    EXPECT_EQ(Names(list.buttons), (std::vector<std::string>{"Kept", "First"}));
}

}  // namespace
}  // namespace quorvale
