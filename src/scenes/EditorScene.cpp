/*
 * Builds the stage editor's screen: a palette, a grid of cells, three lines of text and the action
 * buttons. EditorController is created before the widgets, because every button action captures it
 * by reference. It is also given the grid's origin, cell size, sprites and labels, so it can find
 * and redraw cells using the same geometry as the layout. Nothing is painted or checked here; each
 * button just passes its press on to the controller.
 */
#include "scenes/EditorScene.h"

#include "platform/i18n/Translation.h"
#include "platform/input/Camera.h"
#include "platform/render/Label.h"
#include "platform/runtime/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/TextFit.h"
#include "scenes/WidgetKit.h"
#include "screens/EditorController.h"

#include <functional>
#include <string>

namespace quorvale {

using namespace widgetkit;

namespace {

// Two cells more than the draft each way, which puts a border of one cell around it.
constexpr int kRingWidth = StageDraft::kWidth + 2;
constexpr int kRingHeight = StageDraft::kHeight + 2;
constexpr float kSide = 41.0f;
// The centre of the ring's bottom-left cell: the grid centred across, its top at 1100, under the
// tools. Below it the proof's three lines, the clear and the message, the buttons, and the bottom
// 110 units clear for the banner.
constexpr glm::vec2 kOrigin{375.0f - (kRingWidth - 1) * kSide / 2.0f, 1100.0f - kSide / 2.0f - (kRingHeight - 1) * kSide};
// Every text at the legible minimum or larger.
constexpr float kEditorSmallText = TextFit::kMinimumSize + 0.5f;

// The action comes before the two optional settings, so a caller that wants another text size has
// to state isDefault too.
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
    Words(panel, Tr("Make a stage"), {375, 1292}, 44, kOrange, {600, 0});

    using Paint = StageDraft::Paint;
    // The text is only marked for translation in the table; Tr looks it up when the button is
    // made.
    struct Tool {
        const char* name;
        const char* text;
        Paint paint;
    };
    // Two rows of three, each with the key that paints it.
    const Tool tools[] = {{"FloorTool", TrNoop("1 Floor"), Paint::Floor}, {"CoinTool", TrNoop("2 Coin"), Paint::Coin},
                          {"RockTool", TrNoop("3 Rock"), Paint::Rock},    {"PortalTool", TrNoop("4 Portal"), Paint::Portal},
                          {"StartTool", TrNoop("5 Start"), Paint::Start}, {"EraseTool", TrNoop("Erase"), Paint::Empty}};
    // The bound has to match the table. A seventh tool would also land at y 1114, on top of the
    // tool's name at 1124.
    for (int i = 0; i < 6; ++i) {
        const Tool& tool = tools[i];
        // i % 3 - 1 gives the column as -1, 0 or 1 and i / 3 the row: tool 4, Start, lands at 375,
        // 1174.
        const glm::vec2 at{375.0f + static_cast<float>(i % 3 - 1) * 236.0f, 1234.0f - static_cast<float>(i / 3) * 60.0f};
        AddAction(panel, tool.name, Look::Light, at, {228, 54}, Tr(tool.text),
                  [&editor, paint = tool.paint] { editor.Choose(paint); }, false, 27.0f);
    }
    editor.ToolName = &Words(panel, "", {375, 1124}, kEditorSmallText, kSoftInk, {710, 0});

    editor.Origin = kOrigin;
    editor.CellSide = kSide;
    // Rows run from the bottom up and cells from left to right, so cell (x, z) is Cells[z *
    // kRingWidth + x]. Swapping the loops would break that order.
    for (int z = 0; z < kRingHeight; ++z)
        for (int x = 0; x < kRingWidth; ++x) {
            SceneObject& cell = Child(panel, "Cell");
            auto& sprite = cell.AddComponent<Sprite>();
            sprite.spriteName = "editor_cell";
            sprite.position = kOrigin + kSide * glm::vec2(x, z);
            sprite.size = {kSide, kSide};
            auto& glyph = cell.AddComponent<Label>();
            glyph.position = sprite.position;
            glyph.size = 27.0f;
            // Layer 1 puts the glyph over its cell's sprite, and the cursor on layer 2 goes over
            // both.
            glyph.layer = 1;
            editor.Cells.push_back({&sprite, &glyph});
        }
    auto& cursor = Child(panel, "Cursor").AddComponent<Sprite>();
    cursor.spriteName = "focus_ring";
    // 51 units against a cell's 41, so the ring stands out by 5 on each side. It gets no position
    // here.
    cursor.size = {kSide + 10.0f, kSide + 10.0f};
    cursor.layer = 2;
    editor.Cursor = &cursor;

    editor.Proof = &Words(panel, "", {375, 432}, kEditorSmallText, kInk, {716, 94});
    editor.ClearLine = &Words(panel, "", {375, 362}, kEditorSmallText, kSoftInk, {716, 32});
    editor.Message = &Words(panel, "", {375, 328}, kEditorSmallText, kBlue, {716, 32});

    // Three rows of three columns: editing, then the stage's results, then leaving.
    const glm::vec2 size{236, 58};
    // Columns 0, 1 and 2 are centred at 131, 375 and 619. The last row has two buttons, so it uses
    // 0.5 and 1.5, which give 253 and 497, evenly placed about the middle.
    const auto at = [](float column, float y) { return glm::vec2{375.0f + (column - 1.0f) * 244.0f, y}; };
    AddAction(panel, "UndoButton", Look::Light, at(0, 268), size, Tr("Undo"), [&editor] { editor.Undo(); });
    AddAction(panel, "RedoButton", Look::Light, at(1, 268), size, Tr("Redo"), [&editor] { editor.Redo(); });
    AddAction(panel, "LinksButton", Look::Light, at(2, 268), size, Tr("Links"), [&editor] { editor.ToggleLinks(); });
    AddAction(panel, "ShowClearButton", Look::Light, at(0, 204), size, Tr("Show clear"),
              [&editor] { editor.ToggleClear(); });
    AddAction(panel, "CopyCodeButton", Look::Primary, at(1, 204), size, Tr("Copy code"),
              [&editor] { editor.CopyCode(); });
    AddAction(panel, "SaveButton", Look::Primary, at(2, 204), size, Tr("Save"), [&editor] { editor.Save(); });
    // The one default button of this screen, set by the trailing true. Its lower edge is at 111,
    // just above the strip kept for the banner.
    AddAction(panel, "PlayTestButton", Look::Primary, at(0.5f, 140), size, Tr("Play"), [&editor] { editor.PlayTest(); },
              true);
    AddAction(panel, "BackButton", Look::Light, at(1.5f, 140), size, Tr("Back"), [&editor] { editor.Back(); });
}

}  // namespace quorvale
