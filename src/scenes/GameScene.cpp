#include "scenes/GameScene.h"

#include "audio/SoundBank.h"
#include "audio/SoundController.h"
#include "platform/audio/AudioSource.h"
#include "platform/input/Camera.h"
#include "platform/runtime/Engine.h"
#include "puzzle/GameController.h"
#include "scenes/BoardTemplates.h"
#include "scenes/EditorScene.h"
#include "scenes/Panels.h"
#include "scenes/ScreensLink.h"
#include "scenes/TitleScene.h"
#include "screens/BoardFraming.h"
#include "screens/CameraController.h"
#include "screens/FrameRate.h"
#include "screens/LeaderboardScreen.h"
#include "screens/UiController.h"
#include "services/AdsController.h"
#include "services/SocialController.h"

#include <string>

namespace quorvale {

namespace {
constexpr float kCameraPitch = 60.0f;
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
    game.Screens = std::make_shared<ScreensLink>();

    // The rig looks down at the middle of the board, tilted towards +z with no yaw, so screen
    // right is +x and screen up runs along +z; the tilt shows the sides of walls and blocks.
    SceneObject& rig = engine.CreateObject("CameraRig");
    SceneObject& cameraObject = engine.CreateObject("Main Camera", &rig.GetTransform());
    cameraObject.tag = "MainCamera";
    auto& camera = cameraObject.AddComponent<Camera>();
    camera.orthographic = true;
    camera.orthographicSize = CameraController::ZOOMED_IN_SIZE;
    // Everything drawn lies 25 to 45 units in front of the camera, and under 75 for the largest
    // board a share code holds. With the far plane at 100 a 16-bit depth buffer steps 0.0015
    // units, a few times finer than the 0.0115 a shadow lies over its floor along the view.
    camera.farClipPlane = 100.0f;
    cameraObject.GetTransform().SetLocalEulerAngles({kCameraPitch, 0.0f, 0.0f});
    rig.AddComponent<BoardFraming>();
    rig.AddComponent<CameraController>();
    engine.CreateObject("FrameRate").AddComponent<FrameRate>();

    engine.Instantiate(BoardTemplates::DestroyTrigger());

    SceneObject& canvas = engine.CreateObject("Canvas");
    auto& ui = canvas.AddComponent<UiController>();
    BuildTitlePanels(ui, canvas);
    BuildLevelPanel(ui, canvas, BuildCustomStagesPanel(canvas));
    BuildPlayPanels(ui, canvas);
    BuildHelpPanel(canvas);
    BuildInfoPanels(canvas);

    // The controller's object carries its music source first, then its effects source; the
    // controller sets both volumes from the switches when it starts.
    SceneObject& soundObject = engine.CreateObject("SoundController");
    auto& music = soundObject.AddComponent<AudioSource>();
    music.clip = SoundBank::Make("Music");
    music.loop = true;
    music.SetVolume(0.0f);
    soundObject.AddComponent<AudioSource>().SetVolume(0.0f);
    auto& sound = soundObject.AddComponent<SoundController>();
    sound.SeButton = SoundBank::Make("SeButton");
    sound.SeRate = SoundBank::Make("SeRate");
    sound.SePickup = SoundBank::Make("SePickup");
    sound.SeClear = SoundBank::Make("SeClear");
    sound.SePortal = SoundBank::Make("SePortal");
    sound.SeHit = SoundBank::Make("SeHit");
    sound.SeLose = SoundBank::Make("SeLose");
    engine.CreateObject("AdsController").AddComponent<AdsController>();
    // A copy brought in by a reload goes; the first one keeps the screen it was given.
    engine.CreateObject("SocialController").AddComponent<SocialController>().View =
        std::make_shared<LeaderboardScreen>();
}

void RegisterScenes(Engine& engine) {
    engine.RegisterScene(TitleScene::Name, TitleScene::Build);
    engine.RegisterScene(GameScene::Name, GameScene::Build);
    engine.RegisterScene(EditorScene::Name, EditorScene::Build);
}

}  // namespace quorvale
