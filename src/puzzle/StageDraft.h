#pragma once
// A stage being drawn in the editor: a fixed grid of cells, each empty or painted with floor (of a
// kind), a coin, a rock, a portal or the start, and every edit kept for undo and redo. The walls
// are not painted: the stage it makes has exactly the enclosure the checker wants around its floor.
#include "puzzle/BlockType.h"
#include "puzzle/StageDataObject.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorvale {

class StageDraft {
public:
    // The paintable grid; with its ring of walls a stage of this size is as large as the shipped ones.
    static constexpr int kWidth = 9;
    static constexpr int kHeight = 13;
    // Edits kept for undo; older ones are forgotten.
    static constexpr std::size_t kHistory = 500;
    static constexpr BlockType kDefaultKind = Tile_13;

    enum class Paint : std::uint8_t { Empty, Floor, Coin, Rock, Portal, Start };
    // How portals lead on, by their numbers (each new portal takes the smallest number not in use):
    // pairs (1 and 2, 3 and 4; an odd last one leads to itself) or one chain (1 to 2, 2 to 3, …, the
    // last back to 1). Numbers left unused by an erased portal are skipped.
    enum class Links : std::uint8_t { Pairs, Chain };

    struct Cell {
        Paint paint = Paint::Empty;
        // The floor's kind under floor, coin, rock and start (a Tile_N value).
        BlockType kind = kDefaultKind;
        // A portal standing on floor (which falls once the piece has left it), not on bare ground.
        bool floorUnder = false;
        // A portal's number, 1 up; 0 on other cells.
        int portal = 0;
        friend bool operator==(const Cell&, const Cell&) = default;
    };

    StageDraft();

    static bool Inside(int x, int z) { return x >= 0 && z >= 0 && x < kWidth && z < kHeight; }
    const Cell& At(int x, int z) const { return _now.cells[Index(x, z)]; }
    Links LinkMode() const { return _now.links; }

    // Paints a cell (Empty erases it). There is one start: painting it elsewhere leaves floor where it
    // was. A portal painted on floor stands on that floor; on an empty cell, on bare ground. False when the cell is off the grid or already looks so; nothing is recorded then.
    bool Apply(int x, int z, Paint paint, BlockType kind = kDefaultKind);
    bool SetLinks(Links links);
    // Everything back to an empty grid, as one edit.
    bool Clear();

    bool CanUndo() const { return _at > 0; }
    bool CanRedo() const { return _at + 1 < _history.size(); }
    bool Undo();
    bool Redo();

    // The number of the portal on a cell and the number it leads to; 0 when the cell holds none.
    int PortalNumber(int x, int z) const;
    int PortalTarget(int x, int z) const;
    int Count(Paint paint) const;

    // The stage description: the grid's cell (x, z) is the board's (x + 1, z + 1), floor at height 0
    // and the walls round it at 1.
    StageDataObject ToStage() const;
    // A stage laid onto the grid as ToStage writes it (walls are drawn anew); nothing, with the reason
    // in error, when it does not fit the grid or has things the editor cannot paint.
    static std::optional<StageDraft> FromStage(const StageDataObject& stage, std::string& error);

private:
    struct Snapshot {
        std::vector<Cell> cells;
        Links links = Links::Pairs;
        friend bool operator==(const Snapshot&, const Snapshot&) = default;
    };
    static std::size_t Index(int x, int z) { return static_cast<std::size_t>(z * kWidth + x); }
    // Records _now as a new edit after the current one; false when it changed nothing.
    bool Commit(Snapshot next);
    // The portals' numbers, in order.
    std::vector<int> PortalNumbers() const;

    Snapshot _now;
    std::vector<Snapshot> _history;
    std::size_t _at = 0;
};

}  // namespace quorvale
