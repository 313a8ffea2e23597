/*
 * Builds a windowless game and moves it forward one frame at a time. The systems go into the
 * engine first, because the constructor then looks up the input system among them and ties the
 * runner to that same engine. Input calls queue an event and step the runner at once, so time
 * passes inside them and a caller needs no step of its own.
 */
#include "app/lib/GameDriver.h"

#include "platform/physics/PhysicsWorld.h"
#include "platform/ui/UiSystem.h"
#include "scenes/BoardTemplates.h"
#include "scenes/GameScene.h"
#include "services/HouseAdNetwork.h"

#include <cmath>

namespace quorvale {

void SetUpGameEngine(Engine& engine) {
    engine.AddSystem<Input>();
    engine.AddSystem<UiSystem>();
    BoardTemplates::ConfigureLayers(engine.AddSystem<PhysicsWorld>());
    engine.AddSystem<HouseAdNetwork>(engine, HouseAdSettings::FromEnvironment());
    RegisterScenes(engine);
}

GameDriver::GameDriver() : _engine(std::make_unique<Engine>()) {
    SetUpGameEngine(*_engine);
    _input = _engine->GetSystem<Input>();
    _runner = std::make_unique<HeadlessRunner>(*_engine);
}

// The runner was built on a reference to the engine, so it goes first.
GameDriver::~GameDriver() {
    _runner.reset();
    _engine.reset();
}

void GameDriver::Load(const char* scene) {
    _engine->LoadScene(scene);
    Step();
}

void GameDriver::RunSeconds(float seconds) {
    // Rounded rather than cut, since a float quotient can land just under a whole number: 0.5 s at
    // 1/60 s a frame is 30 frames, not 29.
    _runner->RunFrames(static_cast<int>(std::lround(seconds / _runner->FrameTime())));
}

void GameDriver::Swipe(Direction move) {
    Swipe(move, {static_cast<float>(Input::screenWidth()) / 2.0f, static_cast<float>(Input::screenHeight()) / 2.0f});
}

void GameDriver::Swipe(Direction move, glm::vec2 from) {
    InputEvent event;
    event.kind = InputEvent::Kind::Touch;
    event.touch.fingerId = 0;
    event.touch.phase = TouchPhase::Began;
    event.touch.position = from;
    _input->Queue(event);
    Step();
    event.touch.phase = TouchPhase::Ended;
    event.touch.position = from + kSwipeLength * glm::vec2(static_cast<float>(StepX(move)), static_cast<float>(StepZ(move)));
    _input->Queue(event);
    Step();
}

void GameDriver::Key(KeyCode key) {
    InputEvent press;
    press.kind = InputEvent::Kind::KeyDown;
    press.key = key;
    _input->Queue(press);
    Step();
}

}  // namespace quorvale
