#include "platform/window/DesktopRunner.h"

#include "platform/input/Input.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/runtime/Behaviour.h"
#include "platform/runtime/Engine.h"
#include "platform/window/Window.h"

#include <gtest/gtest.h>

#include <atomic>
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
    if (const auto why = Window::CheckDisplay()) GTEST_SKIP() << *why;
    Window window;
    std::string error;
    WindowOptions options;
    options.hidden = true;
    ASSERT_TRUE(window.Open(options, error)) << error;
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

}  // namespace
}  // namespace quorvale
