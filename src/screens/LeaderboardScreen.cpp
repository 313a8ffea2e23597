/*
 * Builds a modal card from ready-made text lines, entirely in code, under one root object that is
 * kept across scene loads. Show replaces whatever panel is up, lays out the title, rows and button
 * from the top down, and hands the caller's callback to both ways of closing. Hide destroys the
 * root, and its children with it, then forgets the pointers.
 */
#include "screens/LeaderboardScreen.h"
#include "platform/i18n/Translation.h"

#include "platform/render/CanvasLayout.h"
#include "platform/render/Label.h"
#include "platform/render/Panel.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Overlay.h"
#include "platform/ui/Sprite.h"

namespace quorvale {

namespace {
const glm::vec4 kTitle{0.20f, 0.24f, 0.36f, 1.0f};
const glm::vec4 kText{0.29f, 0.32f, 0.45f, 1.0f};
const glm::vec4 kDim{0.05f, 0.06f, 0.10f, 0.55f};
}  // namespace

// The life token expires with the object, so a root destroyed elsewhere counts as not showing and
// its stale pointer is not used.
bool LeaderboardScreen::IsShowing() const { return _root && !_rootLife.expired(); }

Button* LeaderboardScreen::CloseButton() const { return IsShowing() ? _closeButton : nullptr; }

void LeaderboardScreen::Hide() {
    if (IsShowing())
        if (Engine* engine = Engine::Current()) engine->Destroy(*_root);
    _root = nullptr;
    _closeButton = nullptr;
}

void LeaderboardScreen::Show(const std::vector<std::string>& lines, std::function<void()> onClose) {
    // Takes down an earlier panel first, while its root pointer is still known, so two never
    // stack.
    Hide();
    Engine& engine = *Engine::Current();
    SceneObject& root = engine.CreateObject("Leaderboard Panel");
    engine.DontDestroyOnLoad(root);
    _root = &root;
    _rootLife = root.Life();
    Transform* parent = &root.GetTransform();
    const glm::vec2 centre(CanvasLayout::kWidth * 0.5f, CanvasLayout::kHeight * 0.5f);
    const float rowHeight = 54.0f;
    // Grows with the rows: 10 lines give 150 + 540 + 170 = 860, and the button's centre stays 114
    // below the last row's.
    const float height = 150.0f + rowHeight * static_cast<float>(lines.size()) + 170.0f;

    auto& dim = engine.CreateObject("Leaderboard Dim", parent).AddComponent<Panel>();
    dim.position = centre;
    dim.size = {CanvasLayout::kWidth * 3.0f, CanvasLayout::kHeight * 3.0f};
    dim.color = kDim;
    dim.layer = kLayer;
    auto& card = engine.CreateObject("Leaderboard Card", parent).AddComponent<Sprite>();
    card.spriteName = "panel";
    card.position = centre;
    card.size = {640.0f, height};
    card.layer = kLayer;
    float y = centre.y + height * 0.5f - 80.0f;
    auto& title = engine.CreateObject("Leaderboard Title", parent).AddComponent<Label>();
    title.text = Tr("Leaderboard");
    title.position = {centre.x, y};
    title.size = 52.0f;
    title.color = kTitle;
    title.layer = kLayer;
    y -= 90.0f;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // The last two lines are the totals: of 12, indices 10 and 11. Adding 2 to i avoids size()
        // - 2, which would wrap round for a shorter list.
        const bool totals = i + 2 >= lines.size();
        // A stage row is two columns: the stage on the left, its time on the right.
        const auto tab = lines[i].find('\t');
        SceneObject& row = engine.CreateObject("Leaderboard Line", parent);
        auto addText = [&](const std::string& text, float x, TextAlignment alignment) {
            auto& line = row.AddComponent<Label>();
            line.text = text;
            line.position = {x, y};
            line.size = totals ? 28.0f : 34.0f;
            line.bold = totals;
            line.color = totals ? kTitle : kText;
            line.alignment = alignment;
            if (alignment == TextAlignment::Centre) line.box = {580.0f, rowHeight};
            line.layer = kLayer;
        };
        if (tab == std::string::npos) {
            addText(lines[i], centre.x, TextAlignment::Centre);
        } else {
            // Split at the first tab, which is itself dropped; both parts share y and so stand on
            // one row.
            addText(lines[i].substr(0, tab), centre.x - 265.0f, TextAlignment::Left);
            addText(lines[i].substr(tab + 1), centre.x + 265.0f, TextAlignment::Right);
        }
        y -= rowHeight;
    }
    auto& close = engine.CreateObject("Leaderboard Close", parent).AddComponent<Button>();
    close.text = Tr("Close");
    close.position = {centre.x, centre.y - height * 0.5f + 90.0f};
    close.size = {280.0f, 96.0f};
    close.layer = kLayer;
    close.isDefault = true;
    // Passed on here before it is moved into the overlay below; the other order would hand the
    // button an emptied callback. Taking the panel down is left to the callback, as neither route
    // is wired to Hide here.
    close.OnClick(onClose);
    _closeButton = &close;
    // A modal overlay: its card and backdrop take every click and key, Escape closes it.
    auto& overlay = root.AddComponent<Overlay>();
    overlay.name = "leaderboard";
    overlay.onBack = std::move(onClose);
}

}  // namespace quorvale
