#include "platform/render/Label.h"
#include "platform/i18n/Translation.h"
#include "platform/render/Panel.h"
#include "platform/runtime/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/ProgressBar.h"
#include "platform/ui/Sprite.h"
#include "progress/UserData.h"
#include "platform/ui/TextFit.h"
#include "scenes/WidgetKit.h"
#include "scenes/Panels.h"
#include "screens/CustomStagesScreen.h"
#include "screens/DailyStageButton.h"
#include "screens/LevelController.h"
#include "screens/LevelItemButton.h"
#include "platform/ui/Overlay.h"
#include "screens/LoadingController.h"
#include "screens/PageSelectButton.h"
#include "screens/StageNumberController.h"
#include "screens/TitleBackButton.h"
#include "screens/UiController.h"

#include <string>
#include <tuple>
#include <fmt/format.h>

namespace quorvale {

using namespace widgetkit;

namespace {

// The stage selection covers the whole canvas: a backdrop in the sky colour and a card on it. The
// pages slide in a window in the middle of the card; on both sides of the window, layers above the
// pages repeat the card and the backdrop, so a page waiting or sliding beside the window is hidden.
const glm::vec4 kBackdrop{0.84f, 0.88f, 0.97f, 1.0f};
const glm::vec4 kCardColour{0.99f, 0.985f, 0.97f, 1.0f};
const glm::vec4 kMuted{0.42f, 0.46f, 0.58f, 1.0f};
constexpr float kCardLeft = 24.0f;
constexpr float kCardRight = 750.0f - kCardLeft;

constexpr int kPageLayer = 1;
constexpr int kCurtainLayer = 2;
constexpr int kArrowLayer = 3;
constexpr int kLoadingLayer = 10;

// The grid: three columns and three rows of tiles inside the window.
constexpr float kTile = 120.0f;
constexpr float kColumns[3] = {225.0f, 375.0f, 525.0f};
constexpr float kRows[3] = {850.0f, 675.0f, 500.0f};
constexpr float kWindowLeft = 160.0f;
constexpr float kWindowRight = 590.0f;
constexpr float kBandBottom = 380.0f;
constexpr float kBandTop = 935.0f;

SceneObject& ChildAt(SceneObject& parent, const std::string& name, glm::vec2 at = {0.0f, 0.0f}) {
    SceneObject& object = Engine::Current()->CreateObject(name, &parent.GetTransform());
    object.GetTransform().SetLocalPosition({at.x, at.y, 0.0f});
    return object;
}

Panel& Rect(SceneObject& object, float left, float bottom, float right, float top, const glm::vec4& colour,
            int layer, float radius = 0.0f) {
    auto& panel = object.AddComponent<Panel>();
    panel.position = {(left + right) * 0.5f, (bottom + top) * 0.5f};
    panel.size = {right - left, top - bottom};
    panel.color = colour;
    panel.cornerRadius = radius;
    panel.layer = layer;
    return panel;
}

Sprite& Picture(SceneObject& object, const std::string& name, glm::vec2 size, int layer) {
    auto& sprite = object.AddComponent<Sprite>();
    sprite.spriteName = name;
    sprite.size = size;
    sprite.layer = layer;
    return sprite;
}

// A button whose look is a sprite on its object: the sprite follows the button's state.
template <class Action>
Action& SpriteButton(SceneObject& object, const std::string& look, glm::vec2 size, int layer,
                     const std::string& caption = "") {
    Sprite& sprite = Picture(object, look, size, layer);
    auto& button = object.AddComponent<Button>();
    button.size = size;
    button.layer = layer;
    button.caption = caption;
    button.UseOneSprite(look);
    button.SetTarget(sprite);
    return object.AddComponent<Action>();
}

Label& Line(SceneObject& object, const std::string& text, glm::vec2 at, float size, const glm::vec4& colour,
            int layer = 0) {
    Label& label = TextLine(object, text, at, size, colour);
    label.layer = layer;
    label.wrapWidth = 0.0f;
    return label;
}

// Names the stage being loaded; the stage was made current just before the panel came up.
class LoadingStageCaption : public Behaviour {
public:
    Label* Caption = nullptr;
    void Start() override {
        if (Caption) Caption->text = fmt::format(fmt::runtime(Tr("Stage {}")), UserData::GetCurrentStage());
    }
};

// One page holder with its nine stage buttons, in stage order.
std::vector<LevelItemButton*> BuildPage(SceneObject& tab) {
    std::vector<LevelItemButton*> buttons;
    for (int slot = 0; slot < LevelController::ITEM_PER_PAGE; ++slot) {
        SceneObject& item = ChildAt(tab, "LevelItem" + std::to_string(slot), {kColumns[slot % 3], kRows[slot / 3]});
        auto& button = SpriteButton<LevelItemButton>(item, "level_item_0", {kTile, kTile}, kPageLayer);
        Label& number = Line(item, "", {0.0f, 6.0f}, 50.0f, kInk, kPageLayer);
        button.SetLevelLabel(&number);
        SceneObject& rate = ChildAt(item, "Rate", {0.0f, -kTile * 0.5f - 2.0f});
        button.Rate = &Picture(rate, "level_rate_1", {108.0f, 37.0f}, kPageLayer);
        rate.SetActive(false);
        // Under the tile and its stars, clear of the padlock and the current stage's ring inside it;
        // the stage's star limits are on its result panel and the help page.
        button.Best = &Line(item, "", {0.0f, -kTile * 0.5f - 40.0f}, TextFit::kMinimumSize, kInk, kPageLayer);
        SceneObject& bulb = ChildAt(item, "Hinted", {kTile * 0.5f - 2.0f, kTile * 0.5f - 2.0f});
        button.Hinted = &Picture(bulb, "level_hinted", {34.0f, 34.0f}, kPageLayer);
        bulb.SetActive(false);
        // Keyboard focus goes through the tiles in stage order.
        item.GetComponent<Button>()->focusOrder = slot;
        buttons.push_back(&button);
    }
    return buttons;
}

// Digit pictures 0..9 at one place of the stage number, all inactive.
std::vector<SceneObject*> DigitPlace(SceneObject& holder, float x) {
    std::vector<SceneObject*> pictures;
    for (int digit = 0; digit < 10; ++digit) {
        SceneObject& picture = ChildAt(holder, "Digit" + std::to_string(digit), {x, 0.0f});
        Picture(picture, "digit_" + std::to_string(digit), {70.0f, 100.0f}, 0);
        picture.SetActive(false);
        pictures.push_back(&picture);
    }
    return pictures;
}

void BuildStageNumber(SceneObject& panel) {
    Line(panel, Tr("Current stage"), {375.0f, 1075.0f}, 30.0f, kMuted);
    SceneObject& display = ChildAt(panel, "StageNumber", {0.0f, 995.0f});
    auto& number = display.AddComponent<StageNumberController>();
    number.Digit2 = &ChildAt(display, "Digit2");
    number.Digit3 = &ChildAt(display, "Digit3");
    number.D1 = DigitPlace(*number.Digit2, 340.0f);
    number.D2 = DigitPlace(*number.Digit2, 410.0f);
    number.D3 = DigitPlace(*number.Digit3, 305.0f);
    number.D4 = DigitPlace(*number.Digit3, 375.0f);
    number.D5 = DigitPlace(*number.Digit3, 445.0f);
    number.Digit2->SetActive(false);
    number.Digit3->SetActive(false);
}

// The loading card's centre: above the medium rectangle (600 × 500 at the canvas centre).
constexpr float kLoadingCardY = 1100.0f;

// Opaque over everything: the loading card with its text, bar and percentage.
SceneObject& BuildLoadingPanel(SceneObject& canvas) {
    SceneObject& loading = ChildAt(canvas, "LoadingPanel");
    Rect(loading, 0.0f, 0.0f, 750.0f, 1334.0f, kBackdrop, kLoadingLayer);
    // The card sits above the middle of the canvas, where the medium rectangle shows while loading.
    Picture(ChildAt(loading, "Card", {375.0f, kLoadingCardY}), "panel", {580.0f, 330.0f}, kLoadingLayer);
    Line(loading, Tr("Loading\u2026"), {375.0f, kLoadingCardY + 95.0f}, 56.0f, kInk, kLoadingLayer);
    auto& controller = loading.AddComponent<LoadingController>();
    SceneObject& bar = ChildAt(loading, "LoadingBar", {375.0f, kLoadingCardY + 15.0f});
    auto& progress = bar.AddComponent<ProgressBar>();
    progress.size = {440.0f, 36.0f};
    progress.layer = kLoadingLayer;
    controller.LoadingBar = &progress;
    controller.LoadingLabel = &Line(loading, "0%", {375.0f, kLoadingCardY - 45.0f}, 40.0f, kBlue, kLoadingLayer);
    loading.AddComponent<LoadingStageCaption>().Caption =
        &Line(loading, "", {375.0f, kLoadingCardY - 105.0f}, 32.0f, kMuted, kLoadingLayer);
    // Up while the next scene builds: it takes every key and click (the window's own keys aside), so
    // nothing can start or reload a scene meanwhile.
    loading.AddComponent<Overlay>().onBack = [] {};
    loading.SetActive(false);
    return loading;
}

}  // namespace

void BuildLevelPanel(UiController& ui, SceneObject& canvas, CustomStagesScreen& yourStages) {
    ui.Level = Group(canvas, "LevelPanel", false);
    SceneObject& panel = *ui.Level.front();
    panel.GetTransform().SetLocalPositionX(UiController::MOVE_DISTANCE);

    Rect(panel, 0.0f, 0.0f, 750.0f, 1334.0f, kBackdrop, 0);
    Rect(panel, kCardLeft, 40.0f, kCardRight, 1294.0f, kCardColour, 0, 44.0f);
    Line(panel, Tr("Choose a stage"), {375.0f, 1195.0f}, 62.0f, kInk);
    BuildStageNumber(panel);

    auto& levels = panel.AddComponent<LevelController>();
    SceneObject& tabA = ChildAt(panel, "TabA");
    SceneObject& tabB = ChildAt(panel, "TabB", {LevelController::PAGE_DISTANCE, 0.0f});
    levels.TabA = &tabA;
    levels.TabB = &tabB;
    levels.PageA = BuildPage(tabA);
    levels.PageB = BuildPage(tabB);

    // Beside the window the card and the backdrop again, over the pages.
    SceneObject& curtains = ChildAt(panel, "Curtains");
    Rect(curtains, 0.0f, kBandBottom, kCardLeft, kBandTop, kBackdrop, kCurtainLayer);
    Rect(curtains, kCardLeft, kBandBottom, kWindowLeft, kBandTop, kCardColour, kCurtainLayer);
    Rect(curtains, kWindowRight, kBandBottom, kCardRight, kBandTop, kCardColour, kCurtainLayer);
    Rect(curtains, kCardRight, kBandBottom, 750.0f, kBandTop, kBackdrop, kCurtainLayer);

    SceneObject& left = ChildAt(panel, "ButtonLeft", {92.0f, kRows[1]});
    SpriteButton<PageSelectButton>(left, "page_left", {92.0f, 92.0f}, kArrowLayer, Tr("Previous")).Type =
        PageSelectButton::Direction::Left;
    SceneObject& right = ChildAt(panel, "ButtonRight", {658.0f, kRows[1]});
    SpriteButton<PageSelectButton>(right, "page_right", {92.0f, 92.0f}, kArrowLayer, Tr("Next")).Type =
        PageSelectButton::Direction::Right;
    for (SceneObject* arrow : {&left, &right}) arrow->GetComponent<Button>()->focusOrder = LevelController::ITEM_PER_PAGE;
    levels.ButtonLeft = &left;
    levels.ButtonRight = &right;
    levels.PageLabel = &Line(panel, "", {375.0f, 360.0f}, 32.0f, kMuted);

    Words(panel, Tr("Clear a stage to open the next one."), {375.0f, 300.0f}, 28.0f, kMuted, {680.0f, 64.0f});
    // Today's daily stage, with its best once cleared: between the grid's notes and the row below.
    SceneObject& daily = ChildAt(panel, "DailyStageButton");
    Button& dailyButton = MakeButton(daily, Look::Light, {375.0f, 234.0f}, {416.0f, 64.0f}, Tr("Daily stage"), "", 0);
    dailyButton.textSize = 26.0f;
    dailyButton.focusOrder = LevelController::ITEM_PER_PAGE + 2;
    daily.AddComponent<DailyStageButton>();
    SceneObject& back = ChildAt(panel, "TitleBackButton", {115.0f, 160.0f});
    auto& backButton = back.AddComponent<Button>();
    backButton.size = {104.0f, 104.0f};
    backButton.icon = "icon_back";
    backButton.caption = Tr("Title");
    backButton.focusOrder = LevelController::ITEM_PER_PAGE + 1;
    back.AddComponent<TitleBackButton>();
    // The player's own stages and the share-code import, on a page over the grid.
    for (const auto& [name, text, x] : {std::tuple{"YourStagesButton", Tr("Your stages"), 375.0f},
                                        std::tuple{"EnterCodeButton", Tr("Enter a code"), 605.0f}}) {
        Button& open = MakeButton(ChildAt(panel, name), Look::Light, {x, 160.0f}, {210.0f, 80.0f}, text, "", 0);
        open.textSize = 26.0f;
        open.focusOrder = LevelController::ITEM_PER_PAGE + 2;
        open.OnClick([&yourStages, code = std::string(name) == "EnterCodeButton"] { yourStages.Open(code); });
    }

    levels.LoadingUI = &BuildLoadingPanel(canvas);
}

}  // namespace quorvale
