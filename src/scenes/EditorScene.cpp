#include "scenes/EditorScene.h"

#include "platform/input/Camera.h"
#include "platform/render/Label.h"
#include "platform/runtime/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Sprite.h"
#include "scenes/WidgetKit.h"
#include "screens/EditorController.h"

#include <functional>
#include <string>

namespace quorvale {

using namespace widgetkit;

namespace {

constexpr int kRingWidth = StageDraft::kWidth + 2;
constexpr int kRingHeight = StageDraft::kHeight + 2;
constexpr float kSide = 50.0f;
// The centre of the ring's bottom-left cell: the grid centred across, its top at 1130. The bottom
// 110 units stay clear for the banner.
constexpr glm::vec2 kOrigin{375.0f - (kRingWidth - 1) * kSide / 2.0f, 1130.0f - kSide / 2.0f - (kRingHeight - 1) * kSide};

void AddAction(SceneObject& panel, const std::string& name, Look look, glm::vec2 at, glm::vec2 size,
               const std::string& text, std::function<void()> action, bool isDefault = false, float textSize = 28.0f) {
    Button& button = MakeButton(Child(panel, name), look, at, size, text, "", 0);
    button.textSize = textSize;
    button.isDefault = isDefault;
    button.OnClick(std::move(action));
}

}  // namespace

void EditorScene::Build(Scene&) {
    Engine& engine = *Engine::Current();
    SceneObject& cameraObject = engine.CreateObject("Main Camera");
    cameraObject.tag = "MainCamera";
    cameraObject.AddComponent<Camera>().orthographic = true;

    SceneObject& canvas = engine.CreateObject("Canvas");
    SceneObject& panel = Child(canvas, "EditorPanel");
    auto& editor = panel.AddComponent<EditorController>();
    Backdrop(panel, {375, 667}, {736, 1320});
    Words(panel, "Make a stage", {375, 1290}, 44, kOrange, {600, 0});

    using Paint = StageDraft::Paint;
    struct Tool {
        const char* name;
        const char* text;
        Paint paint;
    };
    const Tool tools[] = {{"FloorTool", "1 Floor", Paint::Floor}, {"CoinTool", "2 Coin", Paint::Coin},
                          {"RockTool", "3 Rock", Paint::Rock},    {"PortalTool", "4 Portal", Paint::Portal},
                          {"StartTool", "5 Start", Paint::Start}, {"EraseTool", "Erase", Paint::Empty}};
    for (int i = 0; i < 6; ++i) {
        const Tool& tool = tools[i];
        AddAction(panel, tool.name, Look::Light, {375.0f + (static_cast<float>(i) - 2.5f) * 119.0f, 1218.0f},
                  {116, 64}, tool.text, [&editor, paint = tool.paint] { editor.Choose(paint); }, false, 19.0f);
    }
    editor.ToolName = &Words(panel, "", {375, 1162}, 24, kSoftInk, {700, 0});

    editor.Origin = kOrigin;
    editor.CellSide = kSide;
    for (int z = 0; z < kRingHeight; ++z)
        for (int x = 0; x < kRingWidth; ++x) {
            SceneObject& cell = Child(panel, "Cell");
            auto& sprite = cell.AddComponent<Sprite>();
            sprite.spriteName = "editor_cell";
            sprite.position = kOrigin + kSide * glm::vec2(x, z);
            sprite.size = {kSide, kSide};
            auto& glyph = cell.AddComponent<Label>();
            glyph.position = sprite.position;
            glyph.size = 30.0f;
            glyph.layer = 1;
            editor.Cells.push_back({&sprite, &glyph});
        }
    auto& cursor = Child(panel, "Cursor").AddComponent<Sprite>();
    cursor.spriteName = "focus_ring";
    cursor.size = {kSide + 10.0f, kSide + 10.0f};
    cursor.layer = 2;
    editor.Cursor = &cursor;

    editor.Proof = &Words(panel, "", {375, 345}, 24, kInk, {710, 60});
    editor.ClearLine = &Words(panel, "", {375, 302}, 22, kSoftInk, {710, 0});
    editor.Message = &Words(panel, "", {375, 272}, 22, kBlue, {710, 0});

    const glm::vec2 size{166, 64};
    const auto at = [](int i, float y) { return glm::vec2{375.0f + (static_cast<float>(i) - 1.5f) * 174.0f, y}; };
    AddAction(panel, "UndoButton", Look::Light, at(0, 222), size, "Undo", [&editor] { editor.Undo(); });
    AddAction(panel, "RedoButton", Look::Light, at(1, 222), size, "Redo", [&editor] { editor.Redo(); });
    AddAction(panel, "LinksButton", Look::Light, at(2, 222), size, "Links", [&editor] { editor.ToggleLinks(); });
    AddAction(panel, "ShowClearButton", Look::Light, at(3, 222), size, "Show clear",
              [&editor] { editor.ToggleClear(); });
    AddAction(panel, "PlayTestButton", Look::Primary, at(0, 148), size, "Play", [&editor] { editor.PlayTest(); }, true);
    AddAction(panel, "SaveButton", Look::Primary, at(1, 148), size, "Save", [&editor] { editor.Save(); });
    AddAction(panel, "CopyCodeButton", Look::Primary, at(2, 148), size, "Copy code", [&editor] { editor.CopyCode(); });
    AddAction(panel, "BackButton", Look::Light, at(3, 148), size, "Back", [&editor] { editor.Back(); });
}

}  // namespace quorvale
