#pragma once
// The stage editor's screen: paints the cell under a click or the keyboard's cursor, keeps the
// grid's look and the live proof up to date after every edit, and works its buttons (undo, redo,
// links, the shortest clear, play-test, save, share code, back). Keys: arrows (a gamepad's D-pad)
// move the cursor; 1 to 5 paint floor, coin, rock, portal, the start at it; 6 changes the floor
// kind; Backspace or Delete erases; H (gamepad Y) paints the chosen thing and R (gamepad Start)
// chooses the next; Z undoes, Y redoes, C copies the share code, P play-tests; Escape goes back.
#include "platform/runtime/Behaviour.h"
#include "puzzle/StageDraft.h"
#include "puzzle/StageProof.h"

#include <glm/vec2.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorvale {

class Button;
class Label;
class Sprite;

class EditorController : public Behaviour {
public:
    struct CellView {
        Sprite* sprite = nullptr;
        Label* glyph = nullptr;
    };
    // The grid with its ring of walls: (kWidth + 2) × (kHeight + 2) views, row by row from the bottom.
    std::vector<CellView> Cells;
    Sprite* Cursor = nullptr;
    Label* Proof = nullptr;
    Label* Message = nullptr;
    Label* ToolName = nullptr;
    Label* ClearLine = nullptr;
    // The canvas point of the centre of grid cell (0, 0) of the ring (a wall's cell), and the side.
    glm::vec2 Origin{0.0f};
    float CellSide = 56.0f;

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void Choose(StageDraft::Paint paint);
    void PaintAt(int x, int z, StageDraft::Paint paint);
    void NextKind();
    void Undo();
    void Redo();
    void ToggleLinks();
    void ToggleClear();
    void PlayTest();
    void Save();
    void CopyCode();
    void Back();

    // The proof on screen in words (for the state dump).
    static std::string ProofShown();

private:
    void Edited();
    void Refresh();
    void ShowProof();
    std::optional<std::pair<int, int>> CellAt(glm::vec2 canvas) const;

    std::unique_ptr<StageProofRunner> _proof;
    std::optional<StageProofResult> _shown;
    std::optional<std::pair<int, int>> _dragCell;
};

}  // namespace quorvale
