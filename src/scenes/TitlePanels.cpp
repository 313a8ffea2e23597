/*
 * Builds the title and settings panels under the canvas and stores them in the UiController.
 * BuildTitlePanels creates both groups inactive, then fills them through BuildTitle and
 * BuildSettings. The play button comes back out of BuildTitle by reference, because the canvas's
 * PlayStatus needs a pointer to it. Positions are centres in canvas units, so x = 375 is the
 * middle of the 750-wide canvas.
 */
#include "platform/runtime/SceneObject.h"
#include "platform/i18n/Translation.h"
#include "scenes/Panels.h"
#include "scenes/WidgetKit.h"
#include "services/CrossPromotion.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageWidget.h"
#include "screens/Buttons.h"
#include "screens/CrossPromotionDownloadButton.h"
#include "screens/Help.h"
#include "screens/LevelButton.h"
#include "screens/PlayStatus.h"
#include "screens/SwitchButtons.h"
#include "screens/TitleBackButton.h"
#include "screens/UiController.h"

namespace quorvale {

using namespace widgetkit;

namespace {

// The cross-promotion banner above the title card: its picture and the button over it stay hidden
// until a promoted app's picture has arrived (nothing is fetched unless its addresses are set).
void BuildCrossPromotion(SceneObject& title) {
    SceneObject& banner = Child(title, "CrossPromotion");
    SceneObject& content = Child(banner, "CrossPromotionContent");
    auto& picture = content.AddComponent<ImageWidget>();
    picture.position = {375.0f, 1272.0f};
    picture.size = {520.0f, 90.0f};
    auto& tap = content.AddComponent<Button>();
    // The button copies the picture's rectangle, so the picture must be placed and sized before
    // this line.
    tap.position = picture.position;
    tap.size = picture.size;
    tap.UseOneSprite("");
    content.AddComponent<CrossPromotionDownloadButton>();
    // Only the content is switched off. CrossPromotion sits on the parent banner, which is not
    // deactivated here, so hiding the content does not switch off the component that holds the
    // pointer to it.
    content.SetActive(false);
    banner.AddComponent<CrossPromotion>().Content = &content;
}

// Fills the title panel and sets `play` to the button it made; the caller's pointer is meaningful
// only after this returns.
void BuildTitle(SceneObject& title, PlayButton*& play) {
    // Wide enough for the icon row's captions in the longer languages.
    Backdrop(title, {375, 700}, {720, 1020});
    Words(title, Tr("Quorvale"), {375, 1085}, 112, kOrange);
    Words(title, Tr("Slide the piece until something stops it. Every tile you leave falls away: collect every coin."),
          {375, 955}, 32, kSoftInk, {560, 110});

    play = &AddButton<PlayButton>(title, "PlayButton", Look::Primary, {375, 800}, {440, 124}, Tr("Play"));
    // AddButton puts the toolkit Button on the same object before the behaviour, so this lookup
    // finds it and the result is used without a null check.
    play->Object().GetComponent<Button>()->isDefault = true;
    // The stage selection's own button; its panel slides in from the right.
    AddButton<LevelButton>(title, "LevelButton", Look::Light, {375, 650}, {440, 110}, Tr("Stages"));

    struct Icon {
        const char* name;
        const char* icon;
        const char* caption;
    };
    // The captions are kept as untranslated keys and go through Tr only when each button is made.
    // The order of the entries is tied to the switch below.
    const Icon icons[] = {{"SettingButton", "icon_settings", TrNoop("Settings")},
                          {"RateButton", "icon_rate", TrNoop("Rate")},
                          {"RankingButton", "icon_ranking", TrNoop("Ranking")},
                          {"PrivacyButton", "icon_privacy", TrNoop("Privacy")},
                          {"InfoButton", "icon_info", TrNoop("Info")}};
    // The middle icon stands at the canvas's centre and the others 144 apart: i = 0 gives 375 - 2
    // * 144 = 87 and i = 4 gives 663. With sides of 96 the row covers 39 to 711, inside the
    // canvas's width of 750.
    for (int i = 0; i < 5; ++i) {
        // Spaced so that one-word captions of about 135 units ("Bewerten", "Rangliste") keep apart.
        const glm::vec2 at{375.0f + static_cast<float>(i - 2) * 144.0f, 485.0f};
        const glm::vec2 side{96.0f, 96.0f};
        const Icon& icon = icons[i];
        // The behaviour is a template argument, so it cannot come from the table and each index
        // needs a case of its own. Reordering the table without the cases would give a button the
        // wrong action, and a further entry without a case would become an InfoButton.
        switch (i) {
            case 0: AddButton<SettingButton>(title, icon.name, Look::Icon, at, side, icon.icon, Tr(icon.caption)); break;
            case 1: AddButton<RateButton>(title, icon.name, Look::Icon, at, side, icon.icon, Tr(icon.caption)); break;
            case 2: AddButton<RankingButton>(title, icon.name, Look::Icon, at, side, icon.icon, Tr(icon.caption)); break;
            case 3: AddButton<PrivacyButton>(title, icon.name, Look::Icon, at, side, icon.icon, Tr(icon.caption)); break;
            default: AddButton<InfoButton>(title, icon.name, Look::Icon, at, side, icon.icon, Tr(icon.caption)); break;
        }
    }
    // The help page, from the first screen.
    AddButton<HelpButton>(title, "HelpButton", Look::Light, {225, 365}, {280, 72}, Tr("How to play"));
    // The stage editor.
    AddButton<EditorButton>(title, "EditorButton", Look::Light, {525, 365}, {280, 72}, Tr("Make"));
    Words(title, Tr("Enter: play  \u00B7  Tab, arrows: choose  \u00B7  F1: help  \u00B7  F9: stage jump"), {375, 282}, 26,
          kSoftInk, {640, 66});
    BuildCrossPromotion(title);
}

// Fills the settings panel: three switches in a column at x = 245, their labels starting at x =
// 335, and the way back under them.
void BuildSettings(SceneObject& setting) {
    Backdrop(setting, {375, 700}, {620, 860});
    Words(setting, Tr("Settings"), {375, 1025}, 72, kInk);
    struct Row {
        const char* text;
        float y;
    };
    // One height per row, shared by a switch and its label, so moving a row here moves both.
    const Row rows[] = {{TrNoop("Sound effects"), 870.0f}, {TrNoop("Music"), 720.0f}, {TrNoop("Vibration"), 570.0f}};
    // AddSwitch returns the behaviour, so the chain goes through its object to reach the toolkit
    // button beside it.
    AddSwitch<SoundButton>(setting, "SoundButton", {245, rows[0].y}, 120, "sound_on", "sound_off")
        .Object()
        .GetComponent<Button>()
        ->isDefault = true;
    AddSwitch<MusicButton>(setting, "MusicButton", {245, rows[1].y}, 120, "music_on", "music_off");
    AddSwitch<VibrateButton>(setting, "VibrateButton", {245, rows[2].y}, 120, "vibration_on", "vibration_off");
    // The last row is recognised by its address, which works only while the loop binds by
    // reference. Its label is raised by 14, to 584, to make room for the smaller line at 570 - 44
    // = 526. The zero box turns fitting off, so the labels keep their size.
    for (const Row& row : rows) Words(setting, Tr(row.text), {335, row.y + (&row == &rows[2] ? 14.0f : 0.0f)}, 40, kInk, {0, 0}, 0, TextAlignment::Left);
    // A desktop has no vibrator: the switch rumbles a game controller.
    Words(setting, Tr("Rumbles a gamepad"), {335, rows[2].y - 44.0f}, 26, kSoftInk, {0, 0}, 0, TextAlignment::Left);
    AddButton<TitleBackButton>(setting, "TitleBackButton", Look::Light, {375, 400}, {320, 104}, Tr("Back"));
}

}  // namespace

void BuildTitlePanels(UiController& ui, SceneObject& canvas) {
    ui.Title = Group(canvas, "TitlePanel", false);
    ui.Setting = Group(canvas, "SettingPanel", false);
    // The settings panel starts one MOVE_DISTANCE to the left of its place; its children are built
    // in the panel's own coordinates and shift with it.
    ui.Setting.front()->GetTransform().SetLocalPositionX(-UiController::MOVE_DISTANCE);

    PlayButton* play = nullptr;
    // Group returns exactly one object, so front() is valid here. This call must come before
    // `play` is stored below, or PlayStatus would get null.
    BuildTitle(*ui.Title.front(), play);
    BuildSettings(*ui.Setting.front());
    // Enter on the title presses the play button.
    Ensure<PlayStatus>(canvas).Play = play;
}

}  // namespace quorvale
