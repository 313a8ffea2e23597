/*
 * Builds the help card once and leaves it hidden: five rules with pictures, the star limits, the
 * controls and a Close button. The HelpPage goes on the canvas rather than on the panel, so
 * switching the panel off does not switch off the page that holds it. The Close button, the
 * overlay's back action and F1 all end in that page's Close. Strings are translated while the
 * panel is built.
 */
#include "platform/runtime/Engine.h"
#include "platform/i18n/Translation.h"
#include "platform/ui/Button.h"
#include "platform/ui/Overlay.h"
#include "platform/ui/Sprite.h"
#include "puzzle/Constants.h"
#include "scenes/Panels.h"
#include "scenes/WidgetKit.h"
#include "screens/Help.h"

#include <fmt/format.h>

namespace quorvale {

using namespace widgetkit;

namespace {

// One above the pause overlay's layer 4, because the pause card has a Help button that opens this
// page over it.
constexpr int kHelpLayer = 5;

struct Rule {
    const char* picture;  // a diagram of UI pictures in assets/ui
    const char* text;
};
// TrNoop leaves these texts untranslated; BuildHelpPanel passes each one to Tr. The order here is
// the order on the card, top down.
constexpr Rule kRules[] = {
    {"help_slide", TrNoop("Swipe or press an arrow: the piece slides until something stops it.")},
    {"help_fall", TrNoop("Every tile it leaves falls away, so each cell can be crossed once.")},
    {"help_rock", TrNoop("A rock it runs into is pushed off the board; the piece stops before it.")},
    {"help_portal", TrNoop("A portal carries the piece to its twin, unless that cell has fallen.")},
    {"help_walled", TrNoop("Collect every coin to clear. Walled in on all four sides, the piece is lost.")},
};

}  // namespace

void BuildHelpPanel(SceneObject& canvas) {
    Engine& engine = *Engine::Current();
    SceneObject& panel = engine.CreateObject("HelpPanel", &canvas.GetTransform());
    // The card is a disabled button: it takes the clicks and hovers meant for what is under it.
    Button& card = MakeButton(Child(panel, "Card"), Look::Light, {375, 667}, {710, 1290}, "", "", kHelpLayer);
    card.sprites = {"panel", "panel", "panel", "panel"};
    card.SetEnabled(false);
    Words(panel, Tr("How to play"), {375, 1240}, 60, kOrange, {600, 0}, kHelpLayer);

    // Rows sit 128 apart at 1110, 982, 854, 726 and 598. A sixth rule would land at 470, on top of
    // the star limits at 478, so adding one means moving the texts below.
    float y = 1110.0f;
    for (const Rule& rule : kRules) {
        auto& picture = Child(panel, rule.picture).AddComponent<Sprite>();
        picture.spriteName = rule.picture;
        picture.position = {160, y};
        picture.size = {230, 111};
        picture.layer = kHelpLayer;
        Words(panel, Tr(rule.text), {475, y}, 27, kInk, {380, 124}, kHelpLayer);
        y -= 128.0f;
    }

    // Written by hand like the 51 in the text, while the two limits come from Constants; a change
    // to that rule has to be repeated here.
    const int more = 5;  // seconds added to the star limits after stage 50
    // fmt::runtime is needed because a translated format is not known at compile time. A
    // translation that asks for more than these three arguments makes fmt throw.
    Words(panel,
          fmt::format(fmt::runtime(Tr("Stars: \u2605\u2605\u2605 within {} s, \u2605\u2605 within {} s, \u2605 for any "
                                      "clear ({} s more from stage 51 on).")),
                      Constants::STAR_3_THRESHOLD, Constants::STAR_2_THRESHOLD, more),
          {375, 478}, 27, kInk, {640, 70}, kHelpLayer);
    Words(panel,
          Tr("Mouse or touch: swipe the board, click the buttons.\n"
             "Keys: arrows or W A S D move, Enter or Space press, Tab chooses, R reset, H hint, "
             "F1 help, Escape back.\n"
             "Gamepad: stick or D-pad move, A Enter, B back, Y hint, Start reset."),
          {375, 316}, 25, kSoftInk, {660, 220}, kHelpLayer);

    auto& close = MakeButton(Child(panel, "CloseButton"), Look::Primary, {375, 156}, {280, 96}, Tr("Close"), "", kHelpLayer);
    close.focusOrder = -1;
    close.isDefault = true;
    // The handlers below capture this page by reference, so it has to outlive the button and the
    // overlay. It lives on the canvas, the panel's parent.
    auto& page = Ensure<HelpPage>(canvas);
    page.Panel = &panel;
    close.OnClick([&page] { page.Close(); });
    auto& overlay = panel.AddComponent<Overlay>();
    overlay.name = "help";
    overlay.onBack = [&page] { page.Close(); };
    overlay.onKey = [&page](KeyCode key) {
        if (key != KeyCode::F1) return false;
        page.Close();
        return true;
    };
    panel.SetActive(false);
}

}  // namespace quorvale
