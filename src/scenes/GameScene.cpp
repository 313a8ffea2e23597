#include "scenes/GameScene.h"

#include "audio/SoundController.h"
#include "platform/input/Camera.h"
#include "platform/runtime/Engine.h"
#include "progress/UserData.h"
#include "puzzle/GameController.h"
#include "puzzle/StageDataObject.h"
#include "scenes/BoardTemplates.h"
#include "scenes/TitleScene.h"
#include "screens/CameraController.h"
#include "screens/FrameRate.h"
#include "screens/TutorialController.h"
#include "screens/UiController.h"
#include "services/AdsController.h"

#include <algorithm>
#include <limits>
#include <string>

namespace quorvale {

namespace {

constexpr int kTutorialSteps = 3;

// The middle of the board's cells, walls included, so the camera frames all of it.
glm::vec3 BoardCentre() {
    const auto data = StageDataObject::Load(StagePath(UserData::GetCurrentStage()));
    if (!data) return glm::vec3(0.0f);
    float minX = std::numeric_limits<float>::max(), maxX = -minX, minZ = minX, maxZ = -minX;
    auto take = [&](const std::vector<Position>& cells) {
        for (const Position& cell : cells) {
            minX = std::min(minX, cell.x);
            maxX = std::max(maxX, cell.x);
            minZ = std::min(minZ, cell.z);
            maxZ = std::max(maxZ, cell.z);
        }
    };
    take(data->Path);
    take(data->Wall);
    if (minX > maxX) return glm::vec3(0.0f);
    return {(minX + maxX) * 0.5f, 0.0f, (minZ + maxZ) * 0.5f};
}

std::vector<SceneObject*> Group(SceneObject& canvas, const std::string& name, bool active) {
    SceneObject& panel = Engine::Current()->CreateObject(name, &canvas.GetTransform());
    panel.SetActive(active);
    return {&panel};
}

}  // namespace

void GameScene::Build(Scene&) {
    Engine& engine = *Engine::Current();

    SceneObject& board = engine.CreateObject("GameController");
    auto& game = board.AddComponent<GameController>();
    game.PlayerPrefab = BoardTemplates::Piece();
    game.WallPrefab = BoardTemplates::Wall();
    game.CoinPrefab = BoardTemplates::Coin();
    game.PortalPrefab = BoardTemplates::Portal();
    game.FloorPrefab = BoardTemplates::Floors();
    game.RockPrefab = BoardTemplates::Rocks();

    // The rig stands over the middle of the board; its camera looks straight down with no yaw,
    // so screen right is +x and screen up is +z.
    SceneObject& rig = engine.CreateObject("CameraRig");
    rig.GetTransform().localPosition = BoardCentre() + glm::vec3(0.0f, 20.0f, 0.0f);
    SceneObject& cameraObject = engine.CreateObject("Main Camera", &rig.GetTransform());
    cameraObject.tag = "MainCamera";
    auto& camera = cameraObject.AddComponent<Camera>();
    camera.orthographic = true;
    camera.orthographicSize = CameraController::ZOOMED_IN_SIZE;
    cameraObject.GetTransform().SetLocalEulerAngles({90.0f, 0.0f, 0.0f});
    rig.AddComponent<CameraController>();
    engine.CreateObject("FrameRate").AddComponent<FrameRate>();

    engine.Instantiate(BoardTemplates::DestroyTrigger());

    SceneObject& canvas = engine.CreateObject("Canvas");
    auto& ui = canvas.AddComponent<UiController>();
    ui.Title = Group(canvas, "TitlePanel", false);
    ui.Level = Group(canvas, "LevelPanel", false);
    ui.Level.front()->GetTransform().localPosition.x = UiController::MOVE_DISTANCE;
    ui.Setting = Group(canvas, "SettingPanel", false);
    ui.Setting.front()->GetTransform().localPosition.x = -UiController::MOVE_DISTANCE;
    ui.Game = Group(canvas, "GamePanel", false);
    ui.Clear = Group(canvas, "ClearPanel", false);
    ui.Over = Group(canvas, "OverPanel", false);

    SceneObject& tutorialPanel = engine.CreateObject("TutorialPanel", &canvas.GetTransform());
    auto& tutorial = tutorialPanel.AddComponent<TutorialController>();
    for (int step = 0; step < kTutorialSteps; ++step) {
        const std::string index = std::to_string(step);
        SceneObject& gesture = engine.CreateObject("Gesture" + index, &tutorialPanel.GetTransform());
        SceneObject& text = engine.CreateObject("Text" + index, &tutorialPanel.GetTransform());
        gesture.SetActive(step == 0);
        text.SetActive(step == 0);
        tutorial.Gesture.push_back(&gesture);
        tutorial.Texture.push_back(&text);
    }
    // Shown when play opens on the first stage.
    tutorialPanel.SetActive(false);
    ui.Tutorial = &tutorialPanel;

    engine.CreateObject("SoundController").AddComponent<SoundController>();
    engine.CreateObject("AdsController").AddComponent<AdsController>();
}

void RegisterScenes(Engine& engine) {
    engine.RegisterScene(TitleScene::Name, TitleScene::Build);
    engine.RegisterScene(GameScene::Name, GameScene::Build);
}

}  // namespace quorvale
