#include "scenes/TitleScene.h"

#include "platform/runtime/Engine.h"
#include "scenes/GameScene.h"
#include "screens/SceneNavigator.h"

namespace quorvale {

namespace {

// Loads "Game" once the title scene runs. It goes to the engine, not the navigator, so the
// navigator still takes the back key as on the title.
class TitleHandover : public Behaviour {
public:
    void Start() override { Engine::Current()->LoadScene(GameScene::Name); }
};

}  // namespace

void TitleScene::Build(Scene&) {
    Engine& engine = *Engine::Current();
    engine.CreateObject("SceneNavigator").AddComponent<SceneNavigator>();
    engine.CreateObject("Handover").AddComponent<TitleHandover>();
}

}  // namespace quorvale
