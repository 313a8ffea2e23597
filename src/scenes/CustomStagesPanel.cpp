/*
 * Lays out the panel that lists the player's own stages and connects it to CustomStagesScreen. The
 * screen component is added first, because the button actions capture it by reference and call it
 * with a row number or a page step. Labels that change start empty and are handed over as
 * pointers, together with the two input fields, for the screen to fill and read. The panel is
 * switched off once it is complete, and the screen is returned so that the caller can link to it.
 */
#include "platform/i18n/Translation.h"
#include "platform/runtime/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Overlay.h"
#include "platform/ui/TextFit.h"
#include "puzzle/CustomStages.h"
#include "puzzle/StageCode.h"
#include "scenes/Panels.h"
#include "scenes/WidgetKit.h"
#include "screens/CustomStagesScreen.h"

#include <functional>
#include <string>

namespace quorvale {

using namespace widgetkit;

namespace {

constexpr int kLayer = 6;
// Every text at the legible minimum or larger.
constexpr float kSmallText = TextFit::kMinimumSize + 0.5f;

// Returns the button so that a caller can set more on it, as the Close button does with isDefault.
Button& Action(SceneObject& parent, const std::string& name, Look look, glm::vec2 at, glm::vec2 size,
               const std::string& text, float textSize, std::function<void()> action) {
    Button& button = MakeButton(Child(parent, name), look, at, size, text, "", kLayer);
    button.textSize = textSize;
    button.OnClick(std::move(action));
    return button;
}

// The limit is a count of characters, and the hint is a placeholder, not text the field contains.
InputField& Field(SceneObject& panel, const std::string& name, glm::vec2 at, glm::vec2 size, const std::string& hint,
                  std::size_t limit) {
    auto& field = Child(panel, name).AddComponent<InputField>();
    field.position = at;
    field.size = size;
    field.layer = kLayer;
    field.characterLimit = limit;
    field.placeholder = hint;
    field.textSize = 30.0f;
    return field;
}

}  // namespace

CustomStagesScreen& BuildCustomStagesPanel(SceneObject& canvas) {
    Engine& engine = *Engine::Current();
    SceneObject& panel = engine.CreateObject("CustomStagesPanel", &canvas.GetTransform());
    Dim(panel, kLayer);
    Backdrop(panel, {375, 690}, {716, 1230}, kLayer);
    auto& screen = panel.AddComponent<CustomStagesScreen>();
    screen.Panel = &panel;
    Words(panel, Tr("Your stages"), {375, 1245}, 54, kOrange, {600, 0}, kLayer);

    // A row a stage: its name and best time, then its four buttons under them.
    for (int i = 0; i < CustomStagesScreen::kRows; ++i) {
        // Rows go down in steps of 150: 1150, 1000, 850 and so on. A row's buttons end at y - 69
        // and the next name is centred at y - 112, so neighbours do not touch.
        const float y = 1150.0f - static_cast<float>(i) * 150.0f;
        SceneObject& row = Child(panel, "Row" + std::to_string(i));
        CustomStagesScreen::Row view;
        view.object = &row;
        view.name = &Words(row, "", {60, y + 38}, 30, kInk, {460, 0}, kLayer, TextAlignment::Left);
        view.best = &Words(row, "", {60, y + 2}, kSmallText, kSoftInk, {460, 0}, kLayer, TextAlignment::Left);
        // Centred over the Delete button, both at x 625, and empty until the screen writes to it.
        view.deleteText = &Words(row, "", {625, y + 20}, kSmallText, kRed, {150, 0}, kLayer);
        const glm::vec2 size{160, 58};
        // i is copied because the loop changes it, while screen is a reference to a component on
        // the same panel. The four buttons are 160 wide and 165 apart, leaving 5 between them.
        Action(row, "PlayButton", Look::Primary, {130, y - 40}, size, Tr("Play"), 26, [&screen, i] { screen.Play(i); });
        Action(row, "EditButton", Look::Light, {295, y - 40}, size, Tr("Edit"), 26, [&screen, i] { screen.Edit(i); });
        Action(row, "RenameButton", Look::Light, {460, y - 40}, size, Tr("Name"), 26, [&screen, i] { screen.Rename(i); });
        Action(row, "DeleteButton", Look::Light, {625, y - 40}, size, Tr("Delete"), 26, [&screen, i] { screen.Remove(i); });
        // Added in order, so Rows[i] is the row whose buttons pass i.
        screen.Rows.push_back(view);
    }
    // Sits at the height of the second row, 1000, so it is meant for a list without rows. It
    // belongs to the panel and does not vanish with a row.
    screen.EmptyLabel = &Words(panel, "", {375, 1000}, 30, kSoftInk, {620, 150}, kLayer);
    Action(panel, "PreviousPage", Look::Light, {110, 555}, {150, 60}, Tr("\u2039 Prev"), 26, [&screen] { screen.Page(-1); });
    Action(panel, "NextPage", Look::Light, {640, 555}, {150, 60}, Tr("Next \u203A"), 26, [&screen] { screen.Page(1); });
    screen.PageLabel = &Words(panel, "", {375, 555}, kSmallText, kSoftInk, {300, 60}, kLayer);

    // Rename receives only a row number, so the new name has to be typed here before that row's
    // Name button is pressed.
    screen.NameField = &Field(panel, "NameField", {375, 450}, {620, 70}, Tr("a new name, then Name on its row"),
                              CustomStages::MAX_NAME_CHARS);
    screen.CodeField = &Field(panel, "CodeField", {290, 345}, {500, 70}, Tr("Enter a code"), MAX_STAGE_CODE_CHARS);
    Action(panel, "PasteButton", Look::Light, {650, 345}, {160, 64}, Tr("Paste"), 27, [&screen] { screen.Paste(); });
    Action(panel, "ImportButton", Look::Primary, {480, 250}, {240, 84}, Tr("Import"), 30, [&screen] { screen.Import(); });
    Button& close =
        Action(panel, "CloseButton", Look::Light, {250, 250}, {200, 84}, Tr("Close"), 30, [&screen] { screen.Close(); });
    close.isDefault = true;
    screen.Message = &Words(panel, "", {375, 158}, kSmallText, kBlue, {680, 92}, kLayer);

    auto& overlay = panel.AddComponent<Overlay>();
    overlay.name = "your-stages";
    // Going back runs the same Close as the button, so both ways out behave alike.
    overlay.onBack = [&screen] { screen.Close(); };
    panel.SetActive(false);
    return screen;
}

}  // namespace quorvale
