#include "platform/i18n/Translation.h"
#include "platform/runtime/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Overlay.h"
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

Button& Action(SceneObject& parent, const std::string& name, Look look, glm::vec2 at, glm::vec2 size,
               const std::string& text, float textSize, std::function<void()> action) {
    Button& button = MakeButton(Child(parent, name), look, at, size, text, "", kLayer);
    button.textSize = textSize;
    button.OnClick(std::move(action));
    return button;
}

InputField& Field(SceneObject& panel, const std::string& name, glm::vec2 at, glm::vec2 size, const std::string& hint,
                  std::size_t limit) {
    auto& field = Child(panel, name).AddComponent<InputField>();
    field.position = at;
    field.size = size;
    field.layer = kLayer;
    field.characterLimit = limit;
    field.placeholder = hint;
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

    for (int i = 0; i < CustomStagesScreen::kRows; ++i) {
        const float y = 1135.0f - static_cast<float>(i) * 100.0f;
        SceneObject& row = Child(panel, "Row" + std::to_string(i));
        CustomStagesScreen::Row view;
        view.object = &row;
        view.name = &Words(row, "", {60, y + 14}, 30, kInk, {310, 0}, kLayer, TextAlignment::Left);
        view.best = &Words(row, "", {60, y - 22}, 21, kSoftInk, {310, 0}, kLayer, TextAlignment::Left);
        view.deleteText = &Words(row, "", {680, y - 42}, 18, kRed, {90, 0}, kLayer);
        Action(row, "PlayButton", Look::Primary, {410, y}, {84, 62}, "Play", 22, [&screen, i] { screen.Play(i); });
        Action(row, "EditButton", Look::Light, {500, y}, {84, 62}, "Edit", 22, [&screen, i] { screen.Edit(i); });
        Action(row, "RenameButton", Look::Light, {590, y}, {84, 62}, "Name", 22, [&screen, i] { screen.Rename(i); });
        Action(row, "DeleteButton", Look::Light, {680, y}, {84, 62}, "Delete", 20, [&screen, i] { screen.Remove(i); });
        screen.Rows.push_back(view);
    }
    Action(panel, "PreviousPage", Look::Light, {110, 515}, {140, 60}, "\u2039 Prev", 22, [&screen] { screen.Page(-1); });
    Action(panel, "NextPage", Look::Light, {640, 515}, {140, 60}, "Next \u203A", 22, [&screen] { screen.Page(1); });
    screen.PageLabel = &Words(panel, "", {375, 515}, 22, kSoftInk, {330, 60}, kLayer);

    screen.NameField = &Field(panel, "NameField", {375, 430}, {560, 70}, "a new name, then Name on its row",
                              CustomStages::MAX_NAME_CHARS);
    screen.CodeField = &Field(panel, "CodeField", {310, 335}, {540, 70}, Tr("Enter a code"), MAX_STAGE_CODE_CHARS);
    Action(panel, "PasteButton", Look::Light, {655, 335}, {120, 64}, "Paste", 24, [&screen] { screen.Paste(); });
    Action(panel, "ImportButton", Look::Primary, {480, 240}, {240, 84}, "Import", 30, [&screen] { screen.Import(); });
    Button& close =
        Action(panel, "CloseButton", Look::Light, {250, 240}, {200, 84}, "Close", 30, [&screen] { screen.Close(); });
    close.isDefault = true;
    screen.Message = &Words(panel, "", {375, 150}, 22, kBlue, {660, 60}, kLayer);

    auto& overlay = panel.AddComponent<Overlay>();
    overlay.name = "your-stages";
    overlay.onBack = [&screen] { screen.Close(); };
    panel.SetActive(false);
    return screen;
}

}  // namespace quorvale
