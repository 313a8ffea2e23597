#include "scenes/TitleScene.h"

#include "platform/runtime/Engine.h"
#include "scenes/EditorScene.h"
#include "scenes/GameScene.h"
#include "screens/EditorSession.h"
#include "screens/SceneNavigator.h"

#include <utility>

namespace quorvale {

namespace {

// Loads "Game" once the title scene runs. It goes to the engine, not the navigator, so the
// navigator still takes the back key as on the title.
class TitleHandover : public Behaviour {
public:
    void Start() override {
        // `--edit` opens the editor first, once.
        const bool editor = std::exchange(EditorSession::StartsInEditor(), false);
        Engine::Current()->LoadScene(editor ? EditorScene::Name : GameScene::Name);
    }
};

}  // namespace

void TitleScene::Build(Scene&) {
    Engine& engine = *Engine::Current();
    engine.CreateObject("SceneNavigator").AddComponent<SceneNavigator>();
    engine.CreateObject("Handover").AddComponent<TitleHandover>();
}

}  // namespace quorvale
