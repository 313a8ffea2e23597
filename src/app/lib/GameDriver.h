#pragma once
// The game without a window: an engine set up as every run sets it up (input, the board's physics
// layers, every scene registered) and a runner on a virtual clock of 1/60 s frames. The headless
// run, replays and the tests drive the game through it.
#include "core/Direction.h"
#include "platform/input/Input.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/HeadlessRunner.h"

#include <memory>

namespace quorvale {

// What every run adds to its engine before the first scene loads.
void SetUpGameEngine(Engine& engine);

class GameDriver {
public:
    GameDriver();
    ~GameDriver();
    GameDriver(const GameDriver&) = delete;
    GameDriver& operator=(const GameDriver&) = delete;

    Engine& GetEngine() { return *_engine; }
    Input& GetInput() { return *_input; }
    HeadlessRunner& Runner() { return *_runner; }

    // Loads the scene at the start of the next frame and runs that frame.
    void Load(const char* scene);
    void Step() { _runner->Step(); }
    void RunSeconds(float seconds);
    float Now() const { return _engine->Time(); }

    // A touch swipe of 100 screen units from `from` (by default the screen centre) towards the move:
    // the touch begins in one frame and ends in the next.
    void Swipe(Direction move);
    void Swipe(Direction move, glm::vec2 from);
    // A key pressed for one frame.
    void Key(KeyCode key);

    static constexpr float kSwipeLength = 100.0f;

private:
    std::unique_ptr<Engine> _engine;
    Input* _input = nullptr;
    std::unique_ptr<HeadlessRunner> _runner;
};

}  // namespace quorvale
