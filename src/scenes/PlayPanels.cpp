/*
 * Builds everything shown during and after play: the bar, the clear and game over panels, the
 * stage jump, the pause overlay, the assists and the tutorial. BuildPlayPanels first creates the
 * three groups and the PlayStatus on the canvas, then passes them to the builders, which store
 * pointers to their labels and buttons in it. UiController receives the groups and the tutorial
 * panel. The panels all start inactive. The current stage is read once and handed on, so the clear
 * panel's title, its retry and the best time refer to the same stage.
 */
#include "platform/render/Panel.h"
#include "platform/i18n/Translation.h"
#include "platform/runtime/Engine.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Overlay.h"
#include "progress/UserData.h"
#include "platform/native/Clipboard.h"
#include "puzzle/GameController.h"
#include "puzzle/StageCode.h"
#include "scenes/Panels.h"
#include "scenes/WidgetKit.h"
#include "screens/BestTimeLabel.h"
#include "screens/Buttons.h"
#include "screens/Cheat.h"
#include "screens/EndingController.h"
#include "screens/HintController.h"
#include "screens/Help.h"
#include "screens/LevelButton.h"
#include "screens/PauseMenu.h"
#include "screens/PlayStatus.h"
#include "screens/TutorialController.h"
#include "screens/UiController.h"

#include <fmt/format.h>

#include <string>

namespace quorvale {

using namespace widgetkit;

namespace {

// The first stage's hints, one per slide of its solution: right, up, left.
struct TutorialStep {
    // An arrow character, drawn large above the text.
    const char* gesture;
    const char* text;
};
// The order must follow the slides of that solution. The texts are marked here and translated when
// the panels are built.
constexpr TutorialStep kTutorial[] = {
    {"\u2192", TrNoop("Swipe or press an arrow key: the piece slides until something stops it.")},
    {"\u2191", TrNoop("Every tile you leave falls away, so each cell can be crossed once.")},
    {"\u2190", TrNoop("Collect every coin to clear the stage.")},
};
// Has to equal the number of entries above: a smaller value drops hints, a larger one reads past
// the end of the table.
constexpr int kTutorialSteps = 3;
constexpr int kCheatLayer = 4;
// Over the result panels, under the help page it can open.
constexpr int kPauseLayer = 4;

// The three labels start empty and are reached later through status. The stage caption grows right
// from 40 and the time grows left from 710, so long texts run toward the coin count between them.
void BuildHud(SceneObject& hud, PlayStatus& status) {
    Card(hud, {375, 1274}, {720, 92}, {1, 1, 1, 0.92f});
    // The coins' count a little right of the middle, clear of a long stage caption on its left.
    status.StageLabel = &TextLine(hud, "", {40, 1274}, 36, kInk, TextAlignment::Left);
    status.CoinsLabel = &TextLine(hud, "", {420, 1274}, 36, {0.75f, 0.55f, 0.05f, 1.0f});
    status.TimeLabel = &TextLine(hud, "", {710, 1274}, 36, kInk, TextAlignment::Right);
    AddButton<HomeButton>(hud, "HomeButton", Look::Icon, {70, 1160}, {84, 84}, "icon_home", Tr("Home"));
    // R (and a gamepad's Start) press Reset while the board is in play.
    status.Reset = &AddButton<ResetGameButton>(hud, "ResetGameButton", Look::Icon, {680, 1160}, {84, 84}, "icon_reset", Tr("Reset"));
    // The help page, beside Home.
    AddButton<HelpButton>(hud, "HelpButton", Look::Icon, {175, 1160}, {84, 84}, "icon_help", Tr("Help"));
}

// The time of the attempt under its heading; the controller fills it in when the panel shows.
EndingController& AddEnding(SceneObject& panel, bool isClear, float timeY) {
    // Shared by both result panels, which pass the height that suits their layout: 640 puts the
    // heading at 692 on the clear panel, 760 puts it at 812 on game over.
    auto& ending = panel.AddComponent<EndingController>();
    ending.IsClear = isClear;
    Words(panel, Tr("TIME"), {375, timeY + 52}, 28, kSoftInk);
    ending.TimerLabel = &Words(panel, "", {375, timeY}, 64, kInk);
    // Returned so that BuildClear can attach its stars; BuildOver ignores it and leaves Rating at
    // its default.
    return ending;
}

// The layout is chosen while building: a guest stage gets Share and Copy code side by side, any
// other stage a single Share button with a line about the keys.
void BuildClear(SceneObject& clear, PlayStatus& status, int stage) {
    Backdrop(clear, {375, 700}, {660, 840});
    Words(clear, Tr("Stage cleared!"), {375, 1010}, 68, kGreen, {600, 82});
    Words(clear, PlayStatus::StageTitle(stage), {375, 935}, 34, kSoftInk);
    EndingController& ending = AddEnding(clear, true, 640);
    auto& stars = Child(clear, "Rating").AddComponent<Sprite>();
    // Starts with the picture for no stars; ending holds this sprite through Rating.
    stars.spriteName = EndingController::RatingSprite(0);
    stars.position = {375, 815};
    stars.size = {378, 135};
    ending.Rating = &stars;

    auto& next = AddButton<NextButton>(clear, "NextButton", Look::Primary, {375, 490}, {300, 112}, Tr("Next"));
    // Sorts ahead of buttons with order 0 or more. Being the default button is what the "Enter:
    // next stage" line below relies on.
    next.Object().GetComponent<Button>()->focusOrder = -1;
    next.Object().GetComponent<Button>()->isDefault = true;
    auto& retry = AddButton<RetryButton>(clear, "RetryButton", Look::Icon, {160, 490}, {96, 96}, "icon_retry", Tr("Retry"));
    retry.IsClear = true;
    // Only the clear panel's retry is given a stage number; the one on game over just sets IsClear
    // to false.
    retry.StagePlayed = stage;
    status.ClearHome = &AddButton<HomeButton>(clear, "HomeButton", Look::Icon, {590, 490}, {96, 96}, "icon_home", Tr("Home"));
    // Both buttons are 220 wide. Centred at 245 and 505 they span 135 to 355 and 395 to 615, which
    // leaves 40 between them.
    if (GameController::PlaysGuestStage()) {
        // A stage of the player's own (or one shared with them) can be passed on from here.
        AddButton<ShareButton>(clear, "ShareButton", Look::Light, {245, 360}, {220, 80}, Tr("Share"));
        // One line for every outcome of the copy button, whose handler keeps a reference to it.
        Label& said = Words(clear, "", {375, 298}, 22, kBlue, {620, 0});
        Button& copy = MakeButton(Child(clear, "CopyCodeButton"), Look::Light, {505, 360}, {220, 80}, Tr("Copy code"), "", 0);
        copy.textSize = 28.0f;
        // The stage is looked up and encoded at the click, not when the panel is built. If the
        // clipboard refuses the text, the code is still shown, so the player can copy it by hand.
        copy.OnClick([&said] {
            const auto guest = GameController::CurrentGuestStage();
            std::string error;
            // With no guest stage nothing is encoded and error stays empty, which is why the
            // message below then says "no stage" instead of using it.
            const auto code = guest ? EncodeStageCode(*guest, error) : std::nullopt;
            if (!code)
                said.text = Tr("No share code: ") + (guest ? error : std::string(Tr("no stage")));
            else
                said.text = Clipboard::SetText(*code) ? Tr("Share code copied: ") + *code : Tr("Share code: ") + *code;
        });
    } else {
        AddButton<ShareButton>(clear, "ShareButton", Look::Light, {375, 385}, {260, 80}, Tr("Share"));
        Words(clear, Tr("Enter: next stage  \u00B7  R: retry"), {375, 318}, 26, kSoftInk);
    }
    status.Next = &next;
    status.ClearRetry = &retry;
}

// Takes no stage number, since nothing on this panel names the stage.
void BuildOver(SceneObject& over, PlayStatus& status) {
    Backdrop(over, {375, 750}, {660, 580});
    Words(over, Tr("Boxed in!"), {375, 965}, 68, kRed, {600, 82});
    Words(over, Tr("No move is left to reach the remaining coins."), {375, 885}, 30, kSoftInk, {560, 80});
    AddEnding(over, false, 760);
    auto& retry = AddButton<RetryButton>(over, "RetryButton", Look::Primary, {375, 615}, {300, 112}, Tr("Retry"));
    retry.IsClear = false;
    // Puts Retry first in the focus order and, with isDefault, backs the "Enter or R" line at the
    // bottom.
    retry.Object().GetComponent<Button>()->focusOrder = -1;
    retry.Object().GetComponent<Button>()->isDefault = true;
    // The stage selection waits beside this panel after a loss and slides in from the right.
    AddButton<LevelButton>(over, "LevelButton", Look::Icon, {160, 615}, {96, 96}, "icon_stages", Tr("Stages"));
    status.OverHome = &AddButton<HomeButton>(over, "HomeButton", Look::Icon, {590, 615}, {96, 96}, "icon_home", Tr("Home"));
    Words(over, Tr("Enter or R: try again"), {375, 500}, 26, kSoftInk);
    status.OverRetry = &retry;
}

// Each widget here is given kCheatLayer, so the whole dialog stays together above the result
// panels.
void BuildCheat(SceneObject& canvas) {
    Engine& engine = *Engine::Current();
    SceneObject& panel = engine.CreateObject("CheatPanel", &canvas.GetTransform());
    Dim(panel, kCheatLayer);
    Backdrop(panel, {375, 700}, {600, 480}, kCheatLayer);
    Words(panel, Tr("Jump to stage"), {375, 860}, 48, kInk, {520, 0}, kCheatLayer);
    SceneObject& fieldObject = Child(panel, "InputField");
    auto& field = fieldObject.AddComponent<InputField>();
    field.position = {375, 755};
    field.size = {300, 96};
    field.layer = kCheatLayer;
    // The bound in the placeholder follows MAX_STAGE, but this limit does not: it must leave room
    // for all the digits of MAX_STAGE.
    field.characterLimit = 6;
    field.placeholder = fmt::format(fmt::runtime(Tr("1 to {}")), UserData::MAX_STAGE);
    auto& cheat = panel.AddComponent<Cheat>();
    cheat.inputfield = &field;
    // Starts empty and red, between the field and the buttons; cheat writes to it through this
    // pointer.
    cheat.Message = &Words(panel, "", {375, 670}, 30, kRed, {520, 0}, kCheatLayer);

    auto& go = MakeButton(Child(panel, "GoButton"), Look::Primary, {475, 565}, {180, 96}, Tr("Go"), "", kCheatLayer);
    go.OnClick([&cheat] { cheat.Submit(); });
    auto& close = MakeButton(Child(panel, "CloseButton"), Look::Light, {275, 565}, {180, 96}, Tr("Close"), "", kCheatLayer);
    close.OnClick([&panel] { panel.SetActive(false); });
    auto& overlay = panel.AddComponent<Overlay>();
    overlay.name = "stage-jump";
    overlay.onBack = [&panel] { panel.SetActive(false); };
    // F9 closes the panel while it is up; other keys are reported as not handled.
    overlay.onKey = [&panel](KeyCode key) {
        if (key != KeyCode::F9) return false;
        panel.SetActive(false);
        return true;
    };
    panel.SetActive(false);
    // The CheatKey sits on the canvas, outside the panel, so hiding the panel does not switch it
    // off and it can still reach the panel.
    Ensure<CheatKey>(canvas).Panel = &panel;
}

// The pause overlay: the board dimmed under a card with Resume, Reset, Help and Home.
void BuildPause(SceneObject& canvas, PlayStatus& status) {
    Engine& engine = *Engine::Current();
    SceneObject& panel = engine.CreateObject("PausePanel", &canvas.GetTransform());
    Dim(panel, kPauseLayer);
    Backdrop(panel, {375, 700}, {560, 640}, kPauseLayer);
    Words(panel, Tr("Paused"), {375, 940}, 60, kInk, {500, 0}, kPauseLayer);
    // Lives on the panel it controls. Resume and the overlay's back action both go through its
    // Close instead of hiding the panel themselves, so leaving the pause takes one path.
    auto& pause = panel.AddComponent<PauseMenu>();
    pause.Panel = &panel;
    auto& resume = MakeButton(Child(panel, "ResumeButton"), Look::Primary, {375, 810}, {320, 104}, Tr("Resume"), "", kPauseLayer);
    resume.isDefault = true;
    resume.focusOrder = -1;
    resume.OnClick([&pause] { pause.Close(); });
    // A second Reset button; status.Reset keeps pointing at the one on the bar.
    AddButton<ResetGameButton>(panel, "ResetButton", Look::Icon, {215, 620}, {96, 96}, "icon_reset", Tr("Reset"), kPauseLayer);
    AddButton<HelpButton>(panel, "HelpButton", Look::Icon, {375, 620}, {96, 96}, "icon_help", Tr("Help"), kPauseLayer);
    AddButton<HomeButton>(panel, "HomeButton", Look::Icon, {535, 620}, {96, 96}, "icon_home", Tr("Home"), kPauseLayer);
    Words(panel, Tr("Escape: resume"), {375, 470}, 26, kSoftInk, {500, 0}, kPauseLayer);
    auto& overlay = panel.AddComponent<Overlay>();
    overlay.name = "pause";
    overlay.onBack = [&pause] { pause.Close(); };
    panel.SetActive(false);
    status.Pause = &pause;
}

// ---- assists: the hint, the dead-end note and the best time ----
// The hint button on the bar, the note that the board can no longer be cleared (with a glow round
// Reset) and the best time under the result's time.
void BuildAssists(SceneObject& hud, SceneObject& clear, int stage) {
    // The hint button and the dead-end note share this controller: the button points to it, and it
    // holds the note through Warning.
    auto& hints = Ensure<HintController>(hud);
    auto& hint = AddButton<HintButton>(hud, "HintButton", Look::Icon, {570, 1160}, {84, 84}, "icon_hint", Tr("Hint"));
    hint.Hints = &hints;

    // Glow, card and both lines hang on this one object, so a single SetActive shows or hides them
    // together.
    SceneObject& warning = Child(hud, "DeadEnd");
    auto& glow = warning.AddComponent<Sprite>();
    glow.spriteName = "focus_ring";
    // The centre of the Reset button in BuildHud. At 108 against the button's 84 the ring stands
    // out 12 on each side; if one moves, the other has to follow.
    glow.position = {680, 1160};
    glow.size = {108, 108};
    Card(warning, {375, 1000}, {700, 120}, {1.0f, 0.93f, 0.9f, 0.96f});
    Words(warning, Tr("No way left to clear this stage."), {375, 1020}, 36, kRed, {660, 0});
    Words(warning, Tr("Press Reset to start over."), {375, 972}, 28, kSoftInk, {660, 0});
    warning.SetActive(false);
    hints.Warning = &warning;

    // The component gets a child object of its own, while its text lies on the clear panel 55
    // below the attempt's time at 640.
    auto& best = Child(clear, "BestTime").AddComponent<BestTimeLabel>();
    best.Stage = stage;
    best.Text = &Words(clear, "", {375, 585}, 28, kSoftInk, {600, 0});
}

}  // namespace

void BuildPlayPanels(UiController& ui, SceneObject& canvas) {
    Engine& engine = *Engine::Current();
    ui.Game = Group(canvas, "GamePanel", false);
    ui.Clear = Group(canvas, "ClearPanel", false);
    ui.Over = Group(canvas, "OverPanel", false);

    // The scene is built for the stage it is about to play.
    const int stage = UserData::GetCurrentStage();
    // Must exist before the builders run, as they write their pointers into it.
    PlayStatus& status = Ensure<PlayStatus>(canvas);
    BuildHud(*ui.Game.front(), status);
    BuildClear(*ui.Clear.front(), status, stage);
    BuildOver(*ui.Over.front(), status);
    BuildCheat(canvas);
    BuildPause(canvas, status);
    BuildAssists(*ui.Game.front(), *ui.Clear.front(), stage);

    SceneObject& tutorialPanel = engine.CreateObject("TutorialPanel", &canvas.GetTransform());
    auto& tutorial = tutorialPanel.AddComponent<TutorialController>();
    // Each step has two objects, the gesture with the card and the text. The card belongs to the
    // gesture, so a text needs its own gesture active to have a background.
    for (int step = 0; step < kTutorialSteps; ++step) {
        const std::string index = std::to_string(step);
        SceneObject& gesture = engine.CreateObject("Gesture" + index, &tutorialPanel.GetTransform());
        SceneObject& text = engine.CreateObject("Text" + index, &tutorialPanel.GetTransform());
        Card(gesture, {375, 215}, {700, 250}, {1, 1, 1, 0.92f});
        TextLine(gesture, kTutorial[step].gesture, {375, 270}, 110, {0.2f, 0.45f, 0.85f, 1.0f});
        TextLine(text, Tr(kTutorial[step].text), {375, 160}, 32);
        // Only the first step is on, so showing the panel starts with that hint.
        gesture.SetActive(step == 0);
        text.SetActive(step == 0);
        // Both lists are filled in the same pass, so one index finds the gesture and the text of a
        // step.
        tutorial.Gesture.push_back(&gesture);
        tutorial.Texture.push_back(&text);
    }
    // Shown when play opens on the first stage.
    tutorialPanel.SetActive(false);
    ui.Tutorial = &tutorialPanel;
}

}  // namespace quorvale
