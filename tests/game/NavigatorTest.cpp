/*
 * Drives the title scene, the game scene and the navigator with simulated frames, and reads the
 * alerts and quit requests that a headless native service records. The fixture installs a
 * preference store and the native services, registers the scenes and loads the title before a test
 * body starts. A test then sends Escape through the input queue or loads a scene, runs a few
 * frames and looks at what came of it.
 */
#include "platform/input/Input.h"
#include "platform/native/HeadlessNativeServices.h"
#include "platform/native/NativeServices.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/prefs/MemoryPreferenceStore.h"
#include "platform/runtime/Engine.h"
#include "progress/UserData.h"
#include "scenes/BoardTemplates.h"
#include "scenes/GameScene.h"
#include "scenes/TitleScene.h"
#include "screens/SceneNavigator.h"

#include <gtest/gtest.h>

namespace quorvale {
namespace {

struct NavigatorTest : ::testing::Test {
    void SetUp() override {
        UserData::SetStore(std::make_shared<MemoryPreferenceStore>());
        auto services = std::make_unique<HeadlessNativeServices>(Native::kDefaultPackageId);
        // The raw pointer is taken before the move gives the services away, and it is used only
        // until TearDown replaces them.
        native = services.get();
        Native::SetServices(std::move(services));
        input = &engine.AddSystem<Input>();
        BoardTemplates::ConfigureLayers(engine.AddSystem<PhysicsWorld>());
        RegisterScenes(engine);
        engine.LoadScene(TitleScene::Name);
        // Three frames are enough for the title to load and hand over, so the test bodies start
        // with Game as the active scene.
        Frames(3);
    }
    void TearDown() override {
        Native::SetServices(nullptr);
        UserData::SetStore(nullptr);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Frame(1.0f / 60.0f);
    }
    // Queueing only stores the event. The frame that follows lets the engine act on it, so a
    // caller can check the result at once.
    void Back() {
        InputEvent key;
        key.kind = InputEvent::Kind::KeyDown;
        key.key = KeyCode::Escape;
        input->Queue(key);
        Frames(1);
    }

    Engine engine;
    Input* input = nullptr;
    HeadlessNativeServices* native = nullptr;
};

TEST_F(NavigatorTest, TheTitleHandsOverToTheGameAndTheBackKeyAsksBeforeQuitting) {
    EXPECT_EQ(engine.ActiveScene().Name(), "Game");
    SceneNavigator& navigator = *SceneNavigator::Instance();
    EXPECT_EQ(navigator.CurrentScene(), "Title") << "the handover does not go through the navigator";
    // Two presses give two alerts: an open question does not swallow the second press. The two
    // answers below use them up, Cancel leaving the quit count at 0 and Exit raising it to 1.
    Back();
    Back();
    ASSERT_EQ(native->Alerts().size(), 2u);
    EXPECT_EQ(native->Alerts()[0].title, "Exit");
    EXPECT_EQ(native->Alerts()[0].message, "Are you sure you want to exit ?");
    EXPECT_EQ(native->Alerts()[0].positive, "Cancel");
    EXPECT_EQ(native->Alerts()[0].negative, "Exit");
    EXPECT_EQ(native->Alerts()[0].neutral, "");
    native->AnswerAlert(AlertButton::Positive);
    Frames(2);
    EXPECT_EQ(native->QuitRequests(), 0);
    native->AnswerAlert(AlertButton::Negative);
    Frames(2);
    EXPECT_EQ(native->QuitRequests(), 1);
}

TEST_F(NavigatorTest, AfterItsFirstLoadTheBackKeyDoesNothing) {
    SceneNavigator& navigator = *SceneNavigator::Instance();
    navigator.LoadScene(GameScene::Name);
    Frames(1);
    EXPECT_EQ(navigator.CurrentScene(), "Game");
    // One load through the navigator sets both names to Game, although the handover had left the
    // current one at Title. In that state Escape raises no alert.
    EXPECT_EQ(navigator.LastScene(), "Game");
    Back();
    EXPECT_TRUE(native->Alerts().empty());
}

TEST_F(NavigatorTest, ASecondNavigatorRemovesItself) {
    SceneNavigator* first = SceneNavigator::Instance();
    // Loading the title again would bring in another navigator. The pointer check shows that the
    // older one survives, not merely that one is left.
    engine.LoadScene(TitleScene::Name);
    Frames(3);
    EXPECT_EQ(engine.CountObjectsOfType<SceneNavigator>(), 1);
    EXPECT_EQ(SceneNavigator::Instance(), first);
}

}  // namespace
}  // namespace quorvale
