/*
 * Builds the About and Privacy pages, which differ only in their kind, names and texts.
 * BuildInfoPanels formats and translates the paragraphs, and BuildPage stacks them on a card above
 * a Close button. Each page gets an inactive panel with its own InfoPage, and both the Close
 * button and the overlay's back action call that page's Close. The texts are filled in once, at
 * build time, including the data folder.
 */
#include "platform/native/JsonlAnalyticsBackend.h"
#include "platform/i18n/Translation.h"
#include "platform/prefs/LocalLeaderboard.h"
#include "platform/runtime/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Overlay.h"
#include "scenes/Panels.h"
#include "scenes/WidgetKit.h"
#include "screens/InfoPage.h"
#include "services/Ultility.h"

#include <fmt/format.h>

#include <string>
#include <vector>

namespace quorvale {

using namespace widgetkit;

namespace {

// The same layer as the help page, above the panels of play and the pause overlay at 4.
constexpr int kInfoLayer = 5;

// Owns its text, since several paragraphs are formatted on the spot and would not outlive the call
// as pointers. The height is set by hand and not measured, so a text that grows needs a larger
// value.
struct Paragraph {
    std::string text;
    float height;  // canvas units of the box it wraps in
};

// One page: a card over the whole canvas, a title, paragraphs top down, and Close.
void BuildPage(SceneObject& canvas, InfoPage::Kind kind, const char* name, const char* overlayName,
               const std::string& title, const std::vector<Paragraph>& paragraphs) {
    Engine& engine = *Engine::Current();
    SceneObject& panel = engine.CreateObject(name, &canvas.GetTransform());
    // The card is a disabled button: it takes the clicks and hovers meant for what is under it.
    Button& card = MakeButton(Child(panel, "Card"), Look::Light, {375, 725}, {710, 1180}, "", "", kInfoLayer);
    card.sprites = {"panel", "panel", "panel", "panel"};
    card.SetEnabled(false);
    Words(panel, title, {375, 1235}, 60, kOrange, {600, 72}, kInfoLayer);
    // The upper edge of the next box. On the About page the first box is 100 high, so its centre
    // is 1120 and the next top is 1170 - 100 - 24 = 1046. The four boxes end at 458; the Close
    // button's upper edge is at 263, and a longer page has to stay above that.
    float top = 1170.0f;
    for (const Paragraph& paragraph : paragraphs) {
        Words(panel, paragraph.text, {375, top - paragraph.height * 0.5f}, 28, kInk, {630, paragraph.height},
              kInfoLayer);
        top -= paragraph.height + 24.0f;
    }

    // Sits on the panel itself, so the two pages never share one, and the captures below refer to
    // a component on the same panel.
    auto& page = panel.AddComponent<InfoPage>();
    page.SetKind(kind);
    page.Panel = &panel;
    // Clear of the banner's strip at the bottom.
    auto& close = MakeButton(Child(panel, "CloseButton"), Look::Primary, {375, 215}, {280, 96}, Tr("Close"), "", kInfoLayer);
    close.isDefault = true;
    close.OnClick([&page] { page.Close(); });
    auto& overlay = panel.AddComponent<Overlay>();
    overlay.name = overlayName;
    overlay.onBack = [&page] { page.Close(); };
    // Switched off last, once the page, the button and the overlay are wired.
    panel.SetActive(false);
}

}  // namespace

void BuildInfoPanels(SceneObject& canvas) {
    // Worked out once, so both pages name the same folder.
    const std::string data = Ultility::ShownPath(Ultility::DataFolder());
    BuildPage(canvas, InfoPage::Kind::About, "AboutPanel", "about", Tr("About Quorvale"),
              {
                  {fmt::format(fmt::runtime(Tr("Quorvale {}: a sliding-floor puzzle in {} stages.")), QUORVALE_VERSION,
                               QUORVALE_STAGE_COUNT),
                   100},
                  {Tr("\u00A9 2026 The Quorvale developers. All rights reserved: the game may be used as shipped, not "
                      "passed on in changed form."),
                   170},
                  {fmt::format(fmt::runtime(Tr("Your progress and settings are kept in {}.")), data), 130},
                  {Tr("To report a problem, start the game from a terminal with quorvale --verbose, and send what it "
                      "prints, with the steps that led to it, to https://morbrant.example/quorvale."),
                   240},
              });
    // The placeholders are filled in order: folder, preferences file, best times, event log. The
    // last two names come from the classes that own them, but the preferences name is spelled out
    // here and must be changed by hand. These paragraphs describe what other code stores and
    // sends, so a change there needs a change here.
    BuildPage(canvas, InfoPage::Kind::Privacy, "PrivacyPanel", "privacy", Tr("Privacy"),
              {
                  {fmt::format(fmt::runtime(Tr("Kept on this computer, in {}: your progress and settings ({}), your best "
                                                "times ({}), a log of game events ({}) and the share picture.")),
                               data, "prefs.sqlite3", LocalLeaderboard::kFileName, JsonlAnalyticsBackend::kFileName),
                   280},
                  {Tr("Pictures saved with F12 go to your Pictures folder, under Quorvale."), 100},
                  {Tr("Sent over the network: nothing. Game events are sent only when an address is configured "
                      "(QUORVALE_ANALYTICS_COLLECTOR), and ads and promotions are fetched only from an ad server "
                      "that is configured."),
                   270},
              });
}

}  // namespace quorvale
