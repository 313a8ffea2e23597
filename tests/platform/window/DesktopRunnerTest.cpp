#include "platform/window/DesktopRunner.h"

#include "platform/input/Input.h"
#include "platform/render/Panel.h"
#include "platform/render/ScreenCapture.h"
#include "platform/gl/GlRenderer.h"
#include "platform/runtime/Behaviour.h"
#include "platform/runtime/Engine.h"
#include "platform/ui/Sprite.h"
#include "platform/window/Window.h"
#include "support/HiddenWindow.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <filesystem>
#include <chrono>
#include <thread>
#include <functional>
#include <memory>
#include <string>

namespace quorvale {
namespace {

// Runs an action from its Update at a chosen frame, as game code asking to quit does.
struct AtFrame : Behaviour {
    int frame = 0;
    std::function<void()> action;
    void Update() override {
        if (Time::frameCount() == frame) action();
    }
};

TEST(DesktopRunnerTest, AStopRequestedDuringAFrameEndsTheRunAfterIt) {
    Window window;
    if (!test::OpenHiddenWindow(window)) return;
    std::string error;
    auto engine = std::make_unique<Engine>();
    Input& input = engine->AddSystem<Input>();
    GlRenderer& renderer = engine->AddSystem<GlRenderer>();
    ASSERT_TRUE(renderer.Initialise(error)) << error;
    DesktopRunner runner(*engine, window, renderer, input);
    runner.SetFrameLimit(120);
    auto& quitter = engine->CreateObject("Quitter").AddComponent<AtFrame>();
    quitter.frame = 3;
    quitter.action = [&runner] { runner.RequestStop(); };
    const std::atomic<bool> stop{false};
    EXPECT_EQ(runner.Run(stop), 0);
    EXPECT_EQ(engine->FrameCount(), 3);
    engine.reset();  // GL resources go while the window's context lives
}

// Frames in which nothing drawn changed are not shown again: the window shows them already.
TEST(DesktopRunnerTest, FramesInWhichNothingChangedAreNotPresented) {
    Window window;
    if (!test::OpenHiddenWindow(window)) return;
    std::string error;
    auto engine = std::make_unique<Engine>();
    Input& input = engine->AddSystem<Input>();
    GlRenderer& renderer = engine->AddSystem<GlRenderer>();
    ASSERT_TRUE(renderer.Initialise(error)) << error;
    SceneObject& card = engine->CreateObject("Card");
    card.GetTransform().SetLocalPosition({375.0f, 667.0f, 0.0f});
    auto& panel = card.AddComponent<Panel>();
    panel.size = {400.0f, 300.0f};
    // It changes colour in the first four frames, then stays.
    struct Fade : Behaviour {
        Panel* panel = nullptr;
        void Update() override {
            if (Time::frameCount() <= 4) panel->color = {0.2f * static_cast<float>(Time::frameCount()), 0.3f, 0.6f, 1.0f};
        }
    };
    engine->CreateObject("Fade").AddComponent<Fade>().panel = &panel;
    DesktopRunner runner(*engine, window, renderer, input);
    runner.SetFrameLimit(12);
    const std::atomic<bool> stop{false};
    EXPECT_EQ(runner.Run(stop), 0);
    EXPECT_EQ(engine->FrameCount(), 12);
    EXPECT_GE(runner.Presents(), 4);
    EXPECT_LE(runner.Presents(), 6);
    engine.reset();
}

// Loads another scene from its Start, as the title scene hands over to the game.
struct LoadsScene : Behaviour {
    std::string next;
    void Start() override { Engine::Current()->LoadScene(next); }
};

struct HandoverCase {
    const char* name;
    // The scene the first one loads: "Menu" shows a picture; "Loop" only loads itself again.
    const char* next;
    int handovers;
    bool uiShown;
};

class DesktopRunnerHandoverTest : public ::testing::TestWithParam<HandoverCase> {};

// Until the UI was shown once, a frame that only hands over to the next scene is run but not
// shown, and does not count against the frame limit; a game that never shows UI is still shown
// after a few such frames.
TEST_P(DesktopRunnerHandoverTest, TheFirstFrameShownIsTheSceneAfterTheHandover) {
    const HandoverCase& c = GetParam();
    Window window;
    if (!test::OpenHiddenWindow(window)) return;
    std::string error;
    auto engine = std::make_unique<Engine>();
    Input& input = engine->AddSystem<Input>();
    GlRendererOptions look;
    look.spriteFolder = std::filesystem::path(QUORVALE_FIXTURES) / ".." / ".." / "assets" / "ui";
    GlRenderer& renderer = engine->AddSystem<GlRenderer>(look);
    ASSERT_TRUE(renderer.Initialise(error)) << error;
    engine->RegisterScene("Title", [](Scene&) {
        Engine::Current()->CreateObject("Handover").AddComponent<LoadsScene>().next = GetParam().next;
    });
    engine->RegisterScene("Loop", [](Scene&) { Engine::Current()->CreateObject("Again").AddComponent<LoadsScene>().next = "Loop"; });
    engine->RegisterScene("Menu", [](Scene&) {
        SceneObject& object = Engine::Current()->CreateObject("Picture");
        object.GetTransform().SetLocalPosition({375.0f, 667.0f, 0.0f});
        object.AddComponent<Sprite>().spriteName = "panel";
    });
    engine->LoadScene("Title");
    DesktopRunner runner(*engine, window, renderer, input);
    runner.SetFrameLimit(1);
    const std::atomic<bool> stop{false};
    EXPECT_EQ(runner.Run(stop), 0);
    EXPECT_EQ(runner.Handovers(), c.handovers);
    EXPECT_EQ(runner.Presents(), 1);
    EXPECT_EQ(engine->FrameCount(), 1 + c.handovers);
    EXPECT_EQ(renderer.LastFrameStats().widgets > 0, c.uiShown);
    engine.reset();
}

INSTANTIATE_TEST_SUITE_P(Cases, DesktopRunnerHandoverTest,
                         ::testing::Values(HandoverCase{"TitleThenMenu", "Menu", 1, true},
                                           HandoverCase{"NeverAnyUi", "Loop", DesktopRunner::kMaximumHandovers, false}),
                         [](const ::testing::TestParamInfo<HandoverCase>& param) { return std::string(param.param.name); });

// A window, an engine drawing into it and a runner whose rest lasts ten seconds a frame, so that
// every frame of an idle run beyond the first is one something woke.
struct IdleRun {
    Window window;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<DesktopRunner> runner;
    std::chrono::steady_clock::time_point started;

    bool Open(std::string& error) {
        WindowOptions options;
        options.hidden = true;
        if (!window.Open(options, error)) return false;
        engine = std::make_unique<Engine>();
        Input& input = engine->AddSystem<Input>();
        GlRenderer& renderer = engine->AddSystem<GlRenderer>();
        if (!renderer.Initialise(error)) return false;
        runner = std::make_unique<DesktopRunner>(*engine, window, renderer, input);
        FramePacer pacer;
        pacer.inputHold = 0.0;
        pacer.decorationRate = 0.1;
        pacer.slowDecorationRate = 0.1;
        pacer.restingRate = 0.1;
        runner->SetPacer(pacer);
        return true;
    }
    double Run() {
        started = std::chrono::steady_clock::now();
        const std::atomic<bool> stop{false};
        runner->Run(stop);
        return Seconds();
    }
    // Decorations rest from the first frame on, and the held frames keep the clock 20 times a second.
    void RestAtOnce() {
        FramePacer pacer;
        pacer.inputHold = 0.0;
        pacer.restAfter = 0.0;
        pacer.restingRate = 20.0;
        runner->SetPacer(pacer);
    }
    double Seconds() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    }
    ~IdleRun() { engine.reset(); }
};

TEST(DesktopRunnerTest, AtRestTheLoopSleepsUntilATimedStepIsDue) {
    if (const auto why = Window::CheckDisplay()) GTEST_SKIP() << *why;
    IdleRun run;
    std::string error;
    ASSERT_TRUE(run.Open(error)) << error;
    double firedAt = 0.0;
    int firedFrame = 0;
    Sequence timed;
    timed.AppendInterval(0.4f).AppendCallback([&] {
        firedAt = run.Seconds();
        firedFrame = Time::frameCount();
        run.runner->RequestStop();
    });
    run.engine->Tweens().StartSequence(std::move(timed));
    const double seconds = run.Run();
    EXPECT_GE(firedAt, 0.39);
    EXPECT_LT(seconds, 2.0);
    // The first frame, then the one the interval's end woke; never one per 1/60 s.
    EXPECT_LE(firedFrame, 3);
    EXPECT_NEAR(run.engine->Time(), 0.4, 0.1);
}

TEST(DesktopRunnerTest, WhileTheDecorationsRestFramesKeepTheClockAndLeaveThePictureUp) {
    if (const auto why = Window::CheckDisplay()) GTEST_SKIP() << *why;
    IdleRun run;
    std::string error;
    ASSERT_TRUE(run.Open(error)) << error;
    run.RestAtOnce();
    auto& quitter = run.engine->CreateObject("Quitter").AddComponent<AtFrame>();
    quitter.frame = 6;
    quitter.action = [&run] { run.runner->RequestStop(); };
    run.Run();
    EXPECT_EQ(run.engine->FrameCount(), 6);
    // Only the first frame was drawn and shown; the clock still ran through the held ones.
    EXPECT_EQ(run.runner->Presents(), 1);
    EXPECT_GT(run.engine->Time(), 0.2);
}

// Pushes an event into the window's queue from another thread after a delay, as the display
// server would while the loop sleeps.
std::thread PushLater(SDL_Event event, int milliseconds) {
    return std::thread([event, milliseconds]() mutable {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
        SDL_PushEvent(&event);
    });
}

TEST(DesktopRunnerTest, AtRestAKeyPressWakesTheLoopForAFrame) {
    if (const auto why = Window::CheckDisplay()) GTEST_SKIP() << *why;
    IdleRun run;
    std::string error;
    ASSERT_TRUE(run.Open(error)) << error;
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_RIGHT;
    key.key.windowID = run.window.Id();
    std::thread presser = PushLater(key, 300);
    int keyFrame = 0;
    double keyAt = 0.0;
    run.runner->OnKey(KeyCode::Right, [&] {
        keyFrame = run.engine->FrameCount() + 1;
        keyAt = run.Seconds();
        run.runner->RequestStop();
    });
    const double seconds = run.Run();
    presser.join();
    EXPECT_GE(keyAt, 0.29);
    EXPECT_LE(keyFrame, 3);
    EXPECT_LT(seconds, 2.0);
}

TEST(DesktopRunnerTest, AtRestAScriptedEventWakesTheLoopWhenItIsDue) {
    if (const auto why = Window::CheckDisplay()) GTEST_SKIP() << *why;
    IdleRun run;
    std::string error;
    ASSERT_TRUE(run.Open(error)) << error;
    auto script = InputScript::Parse("0.3 quit\n", error);
    ASSERT_TRUE(script) << error;
    run.runner->SetScript(std::move(*script));
    const double seconds = run.Run();
    EXPECT_GE(seconds, 0.29);
    EXPECT_LT(seconds, 2.0);
    EXPECT_LE(run.engine->FrameCount(), 3);
}

TEST(DesktopRunnerTest, WhileThePictureIsHeldAnExposeOrAWantedCaptureShowsAFrame) {
    if (const auto why = Window::CheckDisplay()) GTEST_SKIP() << *why;
    IdleRun run;
    std::string error;
    ASSERT_TRUE(run.Open(error)) << error;
    run.RestAtOnce();
    SDL_Event expose{};
    expose.type = SDL_WINDOWEVENT;
    expose.window.event = SDL_WINDOWEVENT_EXPOSED;
    expose.window.windowID = run.window.Id();
    std::thread exposer = PushLater(expose, 150);
    int presentsBeforeCapture = 0;
    auto& capturer = run.engine->CreateObject("Capturer").AddComponent<AtFrame>();
    capturer.frame = 12;
    capturer.action = [&] {
        presentsBeforeCapture = run.runner->Presents();
        ScreenCapture::Current()->KeepNextFrame();
    };
    auto& quitter = run.engine->CreateObject("Quitter").AddComponent<AtFrame>();
    quitter.frame = 16;
    quitter.action = [&run] { run.runner->RequestStop(); };
    run.Run();
    exposer.join();
    // The first frame and the one the expose asked for; then the one the capture asked for.
    EXPECT_EQ(presentsBeforeCapture, 2);
    EXPECT_EQ(run.runner->Presents(), 3);
    EXPECT_FALSE(ScreenCapture::Current()->ReadLastFrame().IsEmpty());
}

TEST(DesktopRunnerTest, AtRestAResizeWakesTheLoopForAFrame) {
    if (const auto why = Window::CheckDisplay()) GTEST_SKIP() << *why;
    IdleRun run;
    std::string error;
    ASSERT_TRUE(run.Open(error)) << error;
    // A resize reported while the loop sleeps.
    SDL_Event resize{};
    resize.type = SDL_WINDOWEVENT;
    resize.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    resize.window.windowID = run.window.Id();
    std::thread resizer = PushLater(resize, 300);
    struct Stopper : Behaviour {
        std::function<void()> onUpdate;
        void Update() override { onUpdate(); }
    };
    int wokenFrame = 0;
    auto& stopper = run.engine->CreateObject("Stopper").AddComponent<Stopper>();
    stopper.onUpdate = [&] {
        if (run.Seconds() > 0.25 && wokenFrame == 0) {
            wokenFrame = Time::frameCount();
            run.runner->RequestStop();
        }
    };
    const double seconds = run.Run();
    resizer.join();
    EXPECT_GT(wokenFrame, 0);
    EXPECT_LE(wokenFrame, 3);
    EXPECT_LT(seconds, 2.0);
}

}  // namespace
}  // namespace quorvale
