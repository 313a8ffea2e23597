/*
 * Checks the camera's double-tap zoom and three small visual behaviours by running frames and
 * reading the outcome. The camera and coin tests drive a whole game through GameHarness; the other
 * two build one object in a bare Engine and advance it by 1/60 s a frame, so elapsed time there is
 * a count of frames.
 */
#include "game/GameHarness.h"
#include "platform/input/Camera.h"
#include "platform/render/ParticleSystem.h"
#include "platform/runtime/Engine.h"
#include "puzzle/GameController.h"
#include "screens/CameraController.h"
#include "screens/SelfDeactiveParticle.h"
#include "screens/SimpleRotator.h"

#include <gtest/gtest.h>

namespace quorvale::test {
namespace {

const std::vector<std::string> kEffectsBoard = {"#####", "#SC.#", "#####"};

// The count travels inside one event: a double tap is a single event with tapCount 2, not two taps
// in a row. The step after queueing lets the game take it before the caller looks.
void Tap(GameHarness& h, int count) {
    InputEvent tap;
    tap.kind = InputEvent::Kind::Tap;
    tap.tapCount = count;
    h.GetInput().Queue(tap);
    h.Step();
}

TEST(Camera, ADoubleTapWhilePlayingZoomsOutAndTheNextZoomsIn) {
    GameHarness h;
    h.Load(kEffectsBoard, 2, false);
    Camera& camera = *Camera::main();
    auto& rig = *FindAnyObjectOfType<CameraController>();
    Tap(h, 2);
    EXPECT_FALSE(rig.IsZooming()) << "no zoom before play opens";
    h.Game().StartGame();
    h.RunSeconds(0.8f);
    Tap(h, 1);
    Tap(h, 3);
    EXPECT_FALSE(rig.IsZooming()) << "single and triple taps do nothing";
    Tap(h, 2);
    EXPECT_TRUE(rig.IsZooming());
    h.RunSeconds(0.2f);
    Tap(h, 2);
    EXPECT_TRUE(rig.IsZoomedOut()) << "the second double tap came during the zoom and was ignored";
    h.RunSeconds(0.4f);
    EXPECT_FLOAT_EQ(camera.orthographicSize, 12.0f);
    Tap(h, 2);
    h.RunSeconds(0.6f);
    EXPECT_FLOAT_EQ(camera.orthographicSize, 8.0f);
    EXPECT_FALSE(rig.IsZoomedOut());
}

TEST(Effects, AOneShotEffectHidesAfterItsDurationAndPlaysAgainWhenShown) {
    Engine engine;
    SceneObject& fx = engine.CreateObject("fx");
    // Inactive while it is built, so the duration is set and both components exist before the
    // first activation, which counts as the first play.
    fx.SetActive(false);
    fx.AddComponent<ParticleSystem>().duration = 2.0f;
    fx.AddComponent<SelfDeactiveParticle>();
    fx.SetActive(true);
    // 119 frames make 1.98 s, just under the 2 s duration; the two frames after the check bring it
    // to 2.02 s.
    for (int i = 0; i < 119; ++i) engine.Frame(1.0f / 60.0f);
    EXPECT_TRUE(fx.ActiveSelf());
    engine.Frame(1.0f / 60.0f);
    engine.Frame(1.0f / 60.0f);
    EXPECT_FALSE(fx.ActiveSelf());
    fx.SetActive(true);
    EXPECT_EQ(fx.GetComponent<ParticleSystem>()->PlayCount(), 2);
    for (int i = 0; i < 122; ++i) engine.Frame(1.0f / 60.0f);
    EXPECT_FALSE(fx.ActiveSelf());
}

TEST(Effects, ARotatorTurnsAboutTheVerticalAxis) {
    Engine engine;
    SceneObject& spinner = engine.CreateObject("spinner");
    spinner.AddComponent<SimpleRotator>();
    // 60 frames of 1/60 s make one second, so the expected 10 is a speed of 10 degrees per second.
    for (int i = 0; i < 60; ++i) engine.Frame(1.0f / 60.0f);
    EXPECT_NEAR(spinner.GetTransform().LocalEulerAngles().y, 10.0f, 1e-3);
    EXPECT_NEAR(spinner.GetTransform().LocalEulerAngles().x, 0.0f, 1e-4);
}

TEST(Effects, ACollectedCoinsPickupEffectShowsThenHides) {
    GameHarness h;
    h.Load(kEffectsBoard);
    h.Swipe('R');
    while (!h.Game().IsGameClear()) h.Step();
    SceneObject* fx = nullptr;
    for (const auto& object : h.GetEngine().ActiveScene().Objects())
        if (object->name == "PickupFx") fx = object.get();
    ASSERT_NE(fx, nullptr);
    EXPECT_TRUE(fx->ActiveSelf());
    h.RunSeconds(0.9f);
    EXPECT_FALSE(fx->ActiveSelf());
}

}  // namespace
}  // namespace quorvale::test
