#include "platform/runtime/Engine.h"
#include "scenes/PanelKit.h"
#include "scenes/Panels.h"
#include "screens/PlayStatus.h"
#include "screens/TutorialController.h"
#include "screens/UiController.h"

#include <string>

namespace quorvale {

using namespace panelkit;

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

}  // namespace

void BuildPlayPanels(UiController& ui, SceneObject& canvas) {
    Engine& engine = *Engine::Current();
    ui.Game = Group(canvas, "GamePanel", false);
    ui.Clear = Group(canvas, "ClearPanel", false);
    ui.Over = Group(canvas, "OverPanel", false);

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
}

}  // namespace quorvale
