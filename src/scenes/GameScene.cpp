#include "scenes/GameScene.h"

#include "audio/SoundBank.h"
#include "audio/SoundController.h"
#include "platform/audio/AudioSource.h"
#include "platform/input/Camera.h"
#include "platform/runtime/Engine.h"
#include "puzzle/GameController.h"
#include "platform/render/Label.h"
#include "platform/render/Panel.h"
#include "scenes/BoardTemplates.h"
#include "scenes/ScreensLink.h"
#include "scenes/TitleScene.h"
#include "screens/BoardFraming.h"
#include "screens/CameraController.h"
#include "screens/FrameRate.h"
#include "screens/PlayStatus.h"
#include "screens/TutorialController.h"
#include "screens/UiController.h"
#include "services/AdsController.h"

#include <string>

namespace quorvale {

namespace {

// The first stage's hints, one per slide of its solution: right, up, left.
struct TutorialStep {
    const char* gesture;
    const char* text;
};
constexpr TutorialStep kTutorial[] = {
    {"\u2192", "Swipe or press an arrow key: the piece slides until something stops it."},
    {"\u2191", "Every tile you leave falls away, so each cell can be crossed once."},
    {"\u2190", "Collect every coin to clear the stage."},
};
constexpr int kTutorialSteps = 3;
constexpr float kCameraPitch = 60.0f;

std::vector<SceneObject*> Group(SceneObject& canvas, const std::string& name, bool active) {
    SceneObject& panel = Engine::Current()->CreateObject(name, &canvas.GetTransform());
    panel.SetActive(active);
    return {&panel};
}

const glm::vec4 kInk{0.16f, 0.2f, 0.3f, 1.0f};
const glm::vec4 kGold{1.0f, 0.78f, 0.2f, 1.0f};

// A line of text on a panel, in canvas units (750 × 1334, origin bottom-left).
Label& Text(SceneObject& panel, const std::string& text, glm::vec2 at, float size,
            const glm::vec4& color = kInk, TextAlignment alignment = TextAlignment::Centre) {
    SceneObject& object = Engine::Current()->CreateObject("Label", &panel.GetTransform());
    auto& label = object.AddComponent<Label>();
    label.text = text;
    label.position = at;
    label.size = size;
    label.color = color;
    label.alignment = alignment;
    label.wrapWidth = 680.0f;
    return label;
}

void Card(SceneObject& panel, glm::vec2 centre, glm::vec2 size, const glm::vec4& color = {1, 1, 1, 0.82f}) {
    auto& card = panel.AddComponent<Panel>();
    card.position = centre;
    card.size = size;
    card.color = color;
    card.cornerRadius = 36.0f;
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
    game.Screens = std::make_shared<ScreensLink>();

    // The rig looks down at the middle of the board, tilted towards +z with no yaw, so screen
    // right is +x and screen up runs along +z; the tilt shows the sides of walls and blocks.
    SceneObject& rig = engine.CreateObject("CameraRig");
    SceneObject& cameraObject = engine.CreateObject("Main Camera", &rig.GetTransform());
    cameraObject.tag = "MainCamera";
    auto& camera = cameraObject.AddComponent<Camera>();
    camera.orthographic = true;
    camera.orthographicSize = CameraController::ZOOMED_IN_SIZE;
    cameraObject.GetTransform().SetLocalEulerAngles({kCameraPitch, 0.0f, 0.0f});
    rig.AddComponent<BoardFraming>();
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

    SceneObject& title = *ui.Title.front();
    Card(title, {375, 800}, {660, 600});
    Text(title, "Quorvale", {375, 1010}, 110, {1.0f, 0.5f, 0.22f, 1.0f});
    Text(title, "Slide the piece until something stops it. Every tile you leave falls away.", {375, 850}, 34);
    Text(title, "Collect every coin to clear the stage.", {375, 740}, 34);
    Text(title, "Press Enter to play", {375, 590}, 44, {0.2f, 0.45f, 0.85f, 1.0f});

    auto& status = canvas.AddComponent<PlayStatus>();
    SceneObject& hud = *ui.Game.front();
    Card(hud, {375, 1274}, {720, 92}, {1, 1, 1, 0.7f});
    status.StageLabel = &Text(hud, "", {40, 1274}, 40, kInk, TextAlignment::Left);
    status.CoinsLabel = &Text(hud, "", {375, 1274}, 40, {0.75f, 0.55f, 0.05f, 1.0f});
    status.TimeLabel = &Text(hud, "", {710, 1274}, 40, kInk, TextAlignment::Right);

    SceneObject& clear = *ui.Clear.front();
    Card(clear, {375, 760}, {640, 460});
    Text(clear, "Stage cleared!", {375, 900}, 66, {0.18f, 0.55f, 0.3f, 1.0f});
    status.ClearStars = &Text(clear, "", {375, 790}, 100, kGold);
    status.ClearTime = &Text(clear, "", {375, 690}, 36);
    Text(clear, "Enter: next stage     R: retry", {375, 600}, 32, {0.2f, 0.45f, 0.85f, 1.0f});

    SceneObject& over = *ui.Over.front();
    Card(over, {375, 760}, {640, 400});
    Text(over, "Boxed in!", {375, 880}, 66, {0.8f, 0.28f, 0.22f, 1.0f});
    status.OverTime = &Text(over, "", {375, 770}, 36);
    Text(over, "Enter or R: try again", {375, 660}, 34, {0.2f, 0.45f, 0.85f, 1.0f});

    SceneObject& tutorialPanel = engine.CreateObject("TutorialPanel", &canvas.GetTransform());
    auto& tutorial = tutorialPanel.AddComponent<TutorialController>();
    for (int step = 0; step < kTutorialSteps; ++step) {
        const std::string index = std::to_string(step);
        SceneObject& gesture = engine.CreateObject("Gesture" + index, &tutorialPanel.GetTransform());
        SceneObject& text = engine.CreateObject("Text" + index, &tutorialPanel.GetTransform());
        Card(gesture, {375, 215}, {700, 250}, {1, 1, 1, 0.8f});
        Text(gesture, kTutorial[step].gesture, {375, 270}, 110, {0.2f, 0.45f, 0.85f, 1.0f});
        Text(text, kTutorial[step].text, {375, 160}, 32);
        gesture.SetActive(step == 0);
        text.SetActive(step == 0);
        tutorial.Gesture.push_back(&gesture);
        tutorial.Texture.push_back(&text);
    }
    // Shown when play opens on the first stage.
    tutorialPanel.SetActive(false);
    ui.Tutorial = &tutorialPanel;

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
}

void RegisterScenes(Engine& engine) {
    engine.RegisterScene(TitleScene::Name, TitleScene::Build);
    engine.RegisterScene(GameScene::Name, GameScene::Build);
}

}  // namespace quorvale
