// What the engine reports as due, which the window's loop sleeps on, and that the headless runner
// never sleeps on it.
#include "platform/runtime/Engine.h"
#include "platform/runtime/HeadlessRunner.h"

#include <gtest/gtest.h>

#include <limits>

namespace quorvale {
namespace {

constexpr double kNever = std::numeric_limits<double>::infinity();

struct Spinner : Behaviour {
    float turned = 0.0f;
    void Update() override { turned += Time::decorationDeltaTime(); }
};

Routine WaitThenFrames(int* resumed) {
    co_await Seconds(0.5f);
    ++*resumed;
    co_await NextFrame();
    ++*resumed;
}

TEST(IdleTest, TheEngineIsDueForEachKindOfPendingWork) {
    Engine engine;
    EXPECT_EQ(engine.SecondsUntilDue(), kNever);

    // A sequence: due when its interval ends.
    Sequence sequence;
    sequence.AppendInterval(1.0f).AppendCallback([] {});
    engine.Tweens().StartSequence(std::move(sequence));
    EXPECT_NEAR(engine.SecondsUntilDue(), 1.0, 1e-6);
    engine.Frame(0.25f);
    EXPECT_NEAR(engine.SecondsUntilDue(), 0.75, 1e-6);

    // A delayed tween: due when it starts moving, then every frame.
    float value = 0.0f;
    engine.Tweens().TweenFloat(&value, [&] { return value; }, [&](float v) { value = v; }, 1.0f, 1.0f).SetDelay(0.5f);
    EXPECT_NEAR(engine.SecondsUntilDue(), 0.5, 1e-6);
    engine.Frame(0.5f);
    EXPECT_EQ(engine.SecondsUntilDue(), 0.0);
    engine.Tweens().KillAll();

    // A routine waiting for time, then for the next frame.
    int resumed = 0;
    engine.Routines().Start(WaitThenFrames(&resumed));
    EXPECT_NEAR(engine.SecondsUntilDue(), 0.5, 1e-6);
    engine.Frame(0.5f);
    EXPECT_EQ(resumed, 1);
    EXPECT_EQ(engine.SecondsUntilDue(), 0.0);
    engine.Frame(0.1f);
    EXPECT_EQ(engine.SecondsUntilDue(), kNever);

    // Work queued for the main thread, and a scene load.
    engine.MainThread().Post([] {});
    EXPECT_EQ(engine.SecondsUntilDue(), 0.0);
    engine.Frame(0.1f);
    engine.RegisterScene("Other", [](Scene&) {});
    engine.LoadScene("Other");
    EXPECT_EQ(engine.SecondsUntilDue(), 0.0);
    engine.Frame(0.1f);
    EXPECT_EQ(engine.SecondsUntilDue(), kNever);
}

// What a scripted settle waits for: timed work within the horizon and work waiting on a frame or a
// worker, but not a frame asked only to draw, nor timed work beyond the horizon.
TEST(IdleTest, SettledIsNothingPendingWithinTheHorizonButDrawing) {
    struct Asking : Behaviour {
        bool check = false;
        void Update() override {
            if (check) Engine::Current()->RequestCheckIn(0.03);
            else Engine::Current()->RequestFrameIn(0.03);
        }
    };
    Engine engine;
    auto& asking = engine.CreateObject("Clock").AddComponent<Asking>();
    engine.Frame(0.1f);
    EXPECT_EQ(engine.SecondsUntilDue(), 0.03) << "the loop wakes for the clock's text";
    EXPECT_TRUE(engine.IsSettled(5.0)) << "a frame asked only to draw";
    asking.check = true;
    engine.Frame(0.1f);
    EXPECT_FALSE(engine.IsSettled(5.0)) << "a frame asked to look for a worker's result";
    asking.Object().SetActive(false);
    engine.Frame(0.1f);
    EXPECT_TRUE(engine.IsSettled(5.0)) << "asked for one frame only";

    Sequence sequence;
    sequence.AppendInterval(3.0f).AppendCallback([] {});
    engine.Tweens().StartSequence(std::move(sequence));
    EXPECT_FALSE(engine.IsSettled(5.0)) << "a step due within the horizon";
    EXPECT_TRUE(engine.IsSettled(2.0)) << "a step due beyond it";
    engine.Tweens().KillAll();

    engine.MainThread().Post([] {});
    EXPECT_FALSE(engine.IsSettled(5.0));
    engine.Frame(0.1f);
    EXPECT_TRUE(engine.IsSettled(5.0));
    engine.RegisterScene("Other", [](Scene&) {});
    engine.LoadScene("Other");
    EXPECT_FALSE(engine.IsSettled(5.0));
}

TEST(IdleTest, HeadlessRunsNeverRestAndDecorationsAlwaysTurn) {
    Engine engine;
    auto& spinner = engine.CreateObject("Coin").AddComponent<Spinner>();
    HeadlessRunner runner(engine);
    // Nothing is due after the first frame, yet every frame runs on the fixed step.
    runner.Step();
    EXPECT_EQ(engine.SecondsUntilDue(), kNever);
    EXPECT_EQ(runner.RunFrames(599), 599);
    EXPECT_EQ(engine.FrameCount(), 600);
    EXPECT_NEAR(engine.Time(), 10.0, 1e-3);
    EXPECT_FALSE(engine.DecorationsResting());
    EXPECT_NEAR(spinner.turned, engine.Time(), 1e-3);
}

TEST(IdleTest, RestingDecorationsStandStillWhileTheClockRuns) {
    Engine engine;
    auto& spinner = engine.CreateObject("Coin").AddComponent<Spinner>();
    engine.Frame(0.1f);
    engine.Frame(0.1f);
    engine.SetDecorationsResting(true);
    engine.Frame(0.5f);
    EXPECT_NEAR(spinner.turned, 0.2f, 1e-6);
    EXPECT_NEAR(engine.Time(), 0.7f, 1e-6);
    engine.SetDecorationsResting(false);
    engine.Frame(0.1f);
    EXPECT_NEAR(spinner.turned, 0.3f, 1e-6);
}

}  // namespace
}  // namespace quorvale
