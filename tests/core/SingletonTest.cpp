/*
 * Checks how Singleton finds, remembers and creates controllers, using small classes derived from
 * it and a real engine. The first call to Instance searches the live objects, later calls return
 * the remembered one, and a destroyed one leads to a new search. When none is found, one is
 * created that outlives scene loads. The captured log shows which of these paths was taken.
 */
#include "platform/runtime/Singleton.h"
#include "platform/log/Log.h"
#include "platform/runtime/Engine.h"

#include <gtest/gtest.h>

namespace quorvale {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

class SceneController : public Singleton<SceneController> {};
class PanelController : public Singleton<PanelController> {};
class HintController : public Singleton<HintController> {};
// A controller whose own start-up reads its Instance, as the long-lived ones do.
class SelfReadingController : public Singleton<SelfReadingController> {
public:
    // Runs while Instance is still creating this object, so the nested call must return it and not
    // begin a second creation.
    void Awake() override { seenInAwake = Instance(); }
    SelfReadingController* seenInAwake = nullptr;
};

const char* const kTooMany = "[Singleton] Something went really wrong  - there should never be more than 1 singleton!";

struct SingletonTest : ::testing::Test {
    Engine engine;
    LogCapture capture;
};

TEST_F(SingletonTest, OneLiveControllerIsFoundAndRememberedSilently) {
    engine.RegisterScene("Game", [](Scene&) { Engine::Current()->CreateObject("board").AddComponent<SceneController>(); });
    engine.LoadScene("Game");
    engine.Frame(kFrame);
    SceneController* first = SceneController::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(SceneController::Instance(), first);
    EXPECT_TRUE(capture.Lines().empty());

    // After a reload the new scene's controller is found, never the destroyed one.
    engine.LoadScene("Game");
    engine.Frame(kFrame);
    SceneController* second = SceneController::Instance();
    ASSERT_NE(second, nullptr);
    // Comparing addresses with first would prove nothing, since the new controller may occupy the
    // memory of the destroyed one.
    EXPECT_EQ(&second->Object().GetScene(), &engine.ActiveScene());
    EXPECT_FALSE(second->Object().IsDestroyed());
    EXPECT_EQ(engine.CountObjectsOfType<SceneController>(), 1);
    EXPECT_TRUE(capture.Lines().empty());
}

TEST_F(SingletonTest, TwoLiveControllersLogOncePerSearch) {
    SceneObject& a = engine.CreateObject("a");
    a.AddComponent<PanelController>();
    engine.CreateObject("b").AddComponent<PanelController>();

    PanelController* found = PanelController::Instance();
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(PanelController::Instance(), found);
    EXPECT_EQ(capture.Count(LogLevel::Error, kTooMany), 1) << "the remembered one is returned without a search";

    // Removing the remembered controller forces a new search; the frame lets the destruction take
    // effect first.
    engine.Destroy(found->Object());
    engine.Frame(kFrame);
    PanelController* survivor = PanelController::Instance();
    ASSERT_NE(survivor, nullptr);
    EXPECT_NE(survivor, found);
    EXPECT_EQ(capture.Count(LogLevel::Error, kTooMany), 1) << "one left: the new search is silent";
}

TEST_F(SingletonTest, MissingControllerIsCreatedToSurviveLoads) {
    engine.RegisterScene("Game", [](Scene&) {});
    HintController* made = HintController::Instance();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Object().name, "(singleton) HintController");
    EXPECT_EQ(capture.Count(LogLevel::Info, "[Singleton] An instance of HintController is needed in the scene, so "
                                            "'(singleton) HintController' was created"),
              1);

    engine.LoadScene("Game");
    engine.Frame(kFrame);
    EXPECT_EQ(HintController::Instance(), made);
    EXPECT_FALSE(made->Object().IsDestroyed());
    // The single line is the creation message: finding the same object after the load logs
    // nothing.
    EXPECT_EQ(capture.Lines().size(), 1u);
}

TEST_F(SingletonTest, AControllerReadingItsInstanceWhileBeingCreatedGetsItself) {
    SelfReadingController* made = SelfReadingController::Instance();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->seenInAwake, made);
    EXPECT_EQ(engine.CountObjectsOfType<SelfReadingController>(), 1);
}

// No engine exists here. If an earlier test in the same process made a HintController, it went
// with its engine and must not be returned.
TEST(SingletonWithoutEngine, GivesNothing) { EXPECT_EQ(HintController::Instance(), nullptr); }

}  // namespace
}  // namespace quorvale
