/*
 * Holds a stage as a grid of painted cells that can be edited, undone and turned into a stage
 * description or read back from one. An edit copies the current snapshot, changes the copy and
 * passes it to Commit, which records it; Undo and Redo only move through the recorded snapshots.
 * The current snapshot therefore matches the history entry at the current index after each of
 * these calls. ToStage derives walls, portal links and map size from the cells, and FromStage
 * accepts only stages whose floor, things and portals fit that model.
 */
#include "puzzle/StageDraft.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <utility>

namespace quorvale {

// The empty board is the first history entry, so the first edit has something to go back to.
StageDraft::StageDraft() {
    _now.cells.assign(static_cast<std::size_t>(kWidth * kHeight), Cell{});
    _history.push_back(_now);
}

// Returns false and records nothing when the snapshot equals the current one, so an edit without
// effect costs no undo step and keeps the redo steps.
bool StageDraft::Commit(Snapshot next) {
    if (next == _now) return false;
    // Drops the undone snapshots beyond the current one. With five entries and the index at 2,
    // three remain, the new one becomes the fourth, and the index moves to 3.
    _history.resize(_at + 1);
    _history.push_back(next);
    // One entry is the present state, so kHistory + 1 entries allow kHistory undo steps. The
    // oldest goes first, and the index is worked out after that because the entries have shifted.
    if (_history.size() > kHistory + 1) _history.erase(_history.begin());
    _at = _history.size() - 1;
    _now = std::move(next);
    return true;
}

bool StageDraft::Apply(int x, int z, Paint paint, BlockType kind) {
    if (!Inside(x, z)) return false;
    Snapshot next = _now;
    // A board has at most one start, so the old one turns back into floor and keeps its kind.
    // Repainting the start where it already is ends in an equal snapshot, which Commit ignores.
    if (paint == Paint::Start)
        for (Cell& cell : next.cells)
            if (cell.paint == Paint::Start) cell.paint = Paint::Floor;
    Cell& cell = next.cells[Index(x, z)];
    if (paint == Paint::Portal) {
        // Painting a portal over a portal changes nothing, so it keeps its number and its floor.
        if (cell.paint == Paint::Portal) return false;
        const std::vector<int> used = PortalNumbers();
        // Takes the lowest free number, so gaps left by removed portals are filled: with 1 and 3
        // in use the new portal gets 2.
        int number = 1;
        while (std::binary_search(used.begin(), used.end(), number)) ++number;
        // Must be read before paint is overwritten, as it records whether the portal stands on
        // floor or on nothing.
        cell.floorUnder = cell.paint != Paint::Empty;
        cell.paint = paint;
        cell.portal = number;
        return Commit(std::move(next));
    }
    cell.portal = 0;
    // Painting a thing keeps the floor kind under it; painting floor sets it.
    const bool bare = cell.paint == Paint::Empty || (cell.paint == Paint::Portal && !cell.floorUnder);
    if (paint == Paint::Floor || bare) cell.kind = kind;
    cell.paint = paint;
    cell.floorUnder = false;
    // Overrides the kind that was just stored for a bare cell. Without it, erasing an erased cell
    // with another kind selected would count as a change.
    if (paint == Paint::Empty) cell.kind = kDefaultKind;
    return Commit(std::move(next));
}

bool StageDraft::SetLinks(Links links) {
    Snapshot next = _now;
    next.links = links;
    return Commit(std::move(next));
}

// Goes through Commit, so clearing can be undone. The link mode is kept.
bool StageDraft::Clear() {
    Snapshot next;
    next.cells.assign(_now.cells.size(), Cell{});
    next.links = _now.links;
    return Commit(std::move(next));
}

bool StageDraft::Undo() {
    if (!CanUndo()) return false;
    _now = _history[--_at];
    return true;
}

bool StageDraft::Redo() {
    if (!CanRedo()) return false;
    _now = _history[++_at];
    return true;
}

// The ascending order is part of the contract: Apply searches the list by bisection and
// PortalTarget pairs portals by their place in it.
std::vector<int> StageDraft::PortalNumbers() const {
    std::vector<int> numbers;
    for (const Cell& cell : _now.cells)
        if (cell.paint == Paint::Portal) numbers.push_back(cell.portal);
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

// Zero means no portal here or outside the grid; real numbers start at 1.
int StageDraft::PortalNumber(int x, int z) const {
    if (!Inside(x, z) || At(x, z).paint != Paint::Portal) return 0;
    return At(x, z).portal;
}

int StageDraft::PortalTarget(int x, int z) const {
    const int number = PortalNumber(x, z);
    if (number == 0) return 0;
    // By rank among the numbers in use.
    const std::vector<int> numbers = PortalNumbers();
    const auto rank = static_cast<std::size_t>(std::lower_bound(numbers.begin(), numbers.end(), number) - numbers.begin());
    const std::size_t count = numbers.size();
    // With portals 1, 2 and 4 the chain runs 1 to 2, 2 to 4 and 4 back to 1. A single portal leads
    // to itself.
    if (_now.links == Links::Chain) return numbers[(rank + 1) % count];
    // Pairs join ranks 0 and 1, 2 and 3, and so on. With portals 1, 2 and 4, the first two lead to
    // each other and 4, left without a partner, leads to itself.
    if (rank % 2 == 0) return rank + 1 == count ? number : numbers[rank + 1];
    return numbers[rank - 1];
}

int StageDraft::Count(Paint paint) const {
    return static_cast<int>(std::count_if(_now.cells.begin(), _now.cells.end(),
                                          [paint](const Cell& cell) { return cell.paint == paint; }));
}

StageDataObject StageDraft::ToStage() const {
    StageDataObject stage;
    std::set<std::pair<int, int>> inside;
    bool hasStart = false;
    for (int z = 0; z < kHeight; ++z)
        for (int x = 0; x < kWidth; ++x) {
            const Cell& cell = At(x, z);
            if (cell.paint == Paint::Empty) continue;
            // Board coordinates are one higher than grid coordinates, which leaves row and column
            // 0 free for the walls around cells at the edge.
            const auto bx = static_cast<float>(x + 1), bz = static_cast<float>(z + 1);
            inside.emplace(x + 1, z + 1);
            if (cell.paint == Paint::Portal) {
                stage.PortalPosition.emplace_back(bx, 0.0f, bz);
                // A portal over nothing gets no Path entry. Path and Type are always extended
                // together, so they stay parallel.
                if (cell.floorUnder) {
                    stage.Path.emplace_back(bx, 0.0f, bz);
                    stage.Type.push_back(cell.kind);
                }
                continue;
            }
            stage.Path.emplace_back(bx, 0.0f, bz);
            stage.Type.push_back(cell.paint == Paint::Start  ? Tile_Start
                                 : cell.paint == Paint::Coin ? Tile_Coin
                                                             : cell.kind);
            if (cell.paint == Paint::Coin) stage.Coin.emplace_back(bx, 1.0f, bz);
            if (cell.paint == Paint::Rock) stage.Rock.emplace_back(bx, 1.0f, bz);
            if (cell.paint == Paint::Start) {
                stage.StartPoint = Position(bx, 1.0f, bz);
                hasStart = true;
            }
        }
    // No start painted: the start lies on the wall ring, where the checker names it.
    if (!hasStart) stage.StartPoint = Position(0.0f, 1.0f, 0.0f);
    // Cells are scanned row by row, so the end is the coin with the highest z and, within that
    // row, the highest x.
    stage.EndPoint = stage.Coin.empty() ? stage.StartPoint : stage.Coin.back();
    for (std::size_t i = 0; i < stage.PortalPosition.size(); ++i) {
        const Position& p = stage.PortalPosition[i];
        // Undoes the shift by one to look the portal up in the grid again.
        const int x = static_cast<int>(p.x) - 1, z = static_cast<int>(p.z) - 1;
        stage.PortalId.push_back(PortalNumber(x, z));
        stage.PortalLinkId.push_back(PortalTarget(x, z));
    }
    // The enclosure: every open cell beside (diagonals too) floor or a portal is a wall.
    std::set<std::pair<int, int>> walls;
    for (const auto& [x, z] : inside)
        for (int dz = -1; dz <= 1; ++dz)
            for (int dx = -1; dx <= 1; ++dx)
                if (!inside.count({x + dx, z + dz})) walls.emplace(x + dx, z + dz);
    // Walls lie between 0 and kWidth + 1 or kHeight + 1, so the starting values are beyond both
    // ends and the first wall replaces them.
    int minX = kWidth + 2, maxX = -1, minZ = kHeight + 2, maxZ = -1;
    for (const auto& [x, z] : walls) {
        stage.Wall.emplace_back(static_cast<float>(x), 1.0f, static_cast<float>(z));
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minZ = std::min(minZ, z);
        maxZ = std::max(maxZ, z);
    }
    // The longer side of the enclosure, counted in cells. A lone cell at (1, 1) has walls from 0
    // to 2 on both axes, which gives 3.
    stage.MapSize = walls.empty() ? 0.0f : static_cast<float>(std::max(maxX - minX, maxZ - minZ) + 1);
    return stage;
}

// Checks and places things in a fixed order: floor, then coins, rocks and the start, then portals,
// and the links last. Each step relies on the paint left by the ones before.
std::optional<StageDraft> StageDraft::FromStage(const StageDataObject& stage, std::string& error) {
    // Portals count towards the extent as well, because one may stand where there is no floor.
    std::vector<Position> all = stage.Path;
    all.insert(all.end(), stage.PortalPosition.begin(), stage.PortalPosition.end());
    if (all.empty()) {
        error = "the stage has no floor";
        return std::nullopt;
    }
    for (const Position& p : all)
        if (p.x != std::floor(p.x) || p.z != std::floor(p.z)) {
            error = "the stage has a cell off the whole-number grid";
            return std::nullopt;
        }
    float minX = all.front().x, maxX = minX, minZ = all.front().z, maxZ = minZ;
    for (const Position& p : all) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minZ = std::min(minZ, p.z);
        maxZ = std::max(maxZ, p.z);
    }
    if (maxX - minX + 1 > kWidth || maxZ - minZ + 1 > kHeight) {
        error = "the stage's floor is larger than the editor's " + std::to_string(kWidth) + " × " +
                std::to_string(kHeight) + " cells";
        return std::nullopt;
    }
    // Moves the lowest x and z to grid cell 0, so a stage keeps its shape but not its position:
    // floor from x 5 to 8 lands in columns 0 to 3, and ToStage writes it at 1 to 4.
    const auto place = [&](const Position& p) {
        return std::pair{static_cast<int>(p.x - minX), static_cast<int>(p.z - minZ)};
    };
    Snapshot snap;
    snap.cells.assign(static_cast<std::size_t>(kWidth * kHeight), Cell{});
    for (std::size_t i = 0; i < stage.Path.size(); ++i) {
        const auto [x, z] = place(stage.Path[i]);
        Cell& cell = snap.cells[Index(x, z)];
        cell.paint = Paint::Floor;
        const BlockType type = i < stage.Type.size() ? stage.Type[i] : kDefaultKind;
        cell.kind = type >= Tile_1 ? type : kDefaultKind;
    }
    // Succeeds only on plain floor and then repaints it, so a second coin, rock or start on the
    // same cell finds it taken and fails.
    const auto onFloor = [&](const Position& p, Paint paint) {
        const auto [x, z] = place(p);
        if (!Inside(x, z) || snap.cells[Index(x, z)].paint != Paint::Floor) return false;
        snap.cells[Index(x, z)].paint = paint;
        return true;
    };
    for (const Position& p : stage.Coin)
        if (!onFloor(p, Paint::Coin)) {
            error = "a coin is not on a floor cell of its own";
            return std::nullopt;
        }
    for (const Position& p : stage.Rock)
        if (!onFloor(p, Paint::Rock)) {
            error = "a rock is not on a floor cell of its own";
            return std::nullopt;
        }
    if (!onFloor(stage.StartPoint, Paint::Start)) {
        error = "the start is not on a floor cell of its own";
        return std::nullopt;
    }
    std::set<int> ids;
    for (std::size_t i = 0; i < stage.PortalPosition.size(); ++i) {
        const Position& p = stage.PortalPosition[i];
        const auto [x, z] = place(p);
        Cell& cell = snap.cells[Index(x, z)];
        if (cell.paint != Paint::Empty && cell.paint != Paint::Floor) {
            error = "a portal shares its cell with a coin, a rock or the start";
            return std::nullopt;
        }
        const int id = i < stage.PortalId.size() ? stage.PortalId[i] : 0;
        // Zero is PortalNumber's answer for no portal, so it cannot be an id, and a repeated id
        // would make the ranks in PortalTarget ambiguous.
        if (id < 1 || !ids.insert(id).second) {
            error = "the stage's portals are not numbered 1 up, each once";
            return std::nullopt;
        }
        cell.floorUnder = cell.paint == Paint::Floor;
        if (cell.floorUnder) {
            // The floor's Type as the stage has it.
            for (std::size_t j = 0; j < stage.Path.size(); ++j)
                if (stage.Path[j].x == p.x && stage.Path[j].z == p.z && j < stage.Type.size()) cell.kind = stage.Type[j];
        }
        cell.paint = Paint::Portal;
        cell.portal = id;
    }
    StageDraft draft;
    // The links must be ones the editor makes, pairs or a chain, or the stage would change.
    for (Links links : {Links::Pairs, Links::Chain}) {
        snap.links = links;
        // PortalTarget reads the draft's current snapshot, so the whole board is put in before the
        // links are compared. The history holds just this board, so the load itself is no undo
        // step.
        draft._now = snap;
        draft._history = {snap};
        draft._at = 0;
        bool same = true;
        for (std::size_t i = 0; i < stage.PortalPosition.size() && same; ++i) {
            const auto [x, z] = place(stage.PortalPosition[i]);
            same = i < stage.PortalLinkId.size() && draft.PortalTarget(x, z) == stage.PortalLinkId[i];
        }
        // Pairs are tried first, so a stage that fits both modes, such as one with no portals or
        // with two linked to each other, is taken as pairs.
        if (same) return draft;
    }
    error = "the stage's portals are linked in a way the editor does not make (pairs or one chain)";
    return std::nullopt;
}

}  // namespace quorvale
