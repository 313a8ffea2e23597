#pragma once
// The "Game" scene: the board, its camera, the destroy zone, the panels and the controllers.
#include "screens/SceneNames.h"

namespace quorvale {

class Engine;
class Scene;

struct GameScene {
    static constexpr const char* Name = SceneNames::Game;
    static void Build(Scene& scene);
};

// Registers every scene the game has with the engine.
void RegisterScenes(Engine& engine);

}  // namespace quorvale
