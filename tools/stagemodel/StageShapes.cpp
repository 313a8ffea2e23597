/*
 * Makes small random boards around a chosen arrangement of portals by trial: Attempt draws one
 * board and gives nothing when it runs short of cells, cannot place a portal or fails CheckStage,
 * and ShapedBoard repeats it until one passes. All randomness comes from one StageRandom, so
 * adding, dropping or reordering a draw changes the boards that a seed yields. Start, portals,
 * coins and rocks are taken from one shuffled list of cells, which keeps them apart unless the
 * shape puts the start on a portal.
 */
#include "stagemodel/StageShapes.h"

#include "puzzle/model/StageChecker.h"
#include "stagemodel/StageRandom.h"

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

namespace quorvale::stages {

namespace {

struct Board {
    int width = 0;
    int height = 0;
    std::vector<std::pair<int, int>> floor;
    std::vector<std::pair<int, int>> bare;  // portal cells without floor
};

std::optional<StageDataObject> Attempt(StageRandom& rng, PortalShape shape) {
    const int width = rng.Range(3, 7);
    const int height = rng.Range(3, 7);
    std::vector<std::pair<int, int>> cells;
    for (int z = 1; z <= height; ++z)
        for (int x = 1; x <= width; ++x)
            if (rng.Chance(0.7)) cells.emplace_back(x, z);
    // Five cells cover the largest case, four portals (Pairs draws 2 or 4), so take finds a cell
    // for each of them.
    if (cells.size() < 5) return std::nullopt;
    rng.Shuffle(cells);

    StageDataObject d;
    auto take = [&cells]() {
        const auto c = cells.back();
        cells.pop_back();
        return c;
    };
    const int portals = shape == PortalShape::Pairs ? 2 * rng.Range(1, 3)
                        : shape == PortalShape::Chain ? 3
                        : shape == PortalShape::SelfLink ? rng.Range(1, 3)
                                                          : 2;
    std::vector<std::pair<int, int>> portalCells;
    std::set<std::pair<int, int>> bare;
    for (int i = 0; i < portals; ++i) portalCells.push_back(take());
    if (shape == PortalShape::Adjacent) {
        // The second portal beside the first, in any free direction.
        const auto first = portalCells[0];
        const std::pair<int, int> sides[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        bool placed = false;
        // Begins at a random side and wraps round to try all four, for example 2, 3, 0, 1. The
        // cell first taken for the second portal is not put back, so it gets no floor.
        for (int k = rng.Range(0, 4), tries = 0; tries < 4; ++tries, k = (k + 1) % 4) {
            const std::pair<int, int> n{first.first + sides[k].first, first.second + sides[k].second};
            const auto it = std::find(cells.begin(), cells.end(), n);
            if (it == cells.end()) continue;
            cells.erase(it);
            portalCells[1] = n;
            placed = true;
            break;
        }
        if (!placed) return std::nullopt;
    }
    for (const auto& c : portalCells)
        if (rng.Chance(0.4)) bare.insert(c);
    if (cells.size() < 3) return std::nullopt;
    std::pair<int, int> start = shape == PortalShape::StartOnPortal ? portalCells[0] : take();
    if (shape == PortalShape::StartOnPortal) bare.erase(start);
    if (shape != PortalShape::StartOnPortal && rng.Chance(0.5) && !portalCells.empty()) {
        // The start beside a portal, so a first move can step straight onto it.
        const auto p = portalCells[static_cast<std::size_t>(rng.Range(0, static_cast<int>(portalCells.size())))];
        const std::pair<int, int> sides[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        const auto n = std::pair<int, int>{p.first + sides[rng.Range(0, 4)].first, p.second + sides[rng.Range(0, 4)].second};
        const auto it = std::find(cells.begin(), cells.end(), n);
        if (it != cells.end()) {
            cells.erase(it);
            // The old start goes to the end of the list, where take picks next, so the first coin
            // lands on it.
            cells.push_back(start);
            start = n;
        }
    }
    const int coins = rng.Range(1, 4);
    const int rocks = rng.Range(0, 3);
    std::vector<std::pair<int, int>> coinCells, rockCells;
    for (int i = 0; i < coins && !cells.empty(); ++i) coinCells.push_back(take());
    for (int i = 0; i < rocks && !cells.empty(); ++i) rockCells.push_back(take());

    auto at = [](std::pair<int, int> c, float y) { return Position(static_cast<float>(c.first), y, static_cast<float>(c.second)); };
    std::set<std::pair<int, int>> floorSet(cells.begin(), cells.end());
    floorSet.insert(start);
    for (const auto& c : coinCells) floorSet.insert(c);
    for (const auto& c : rockCells) floorSet.insert(c);
    for (const auto& c : portalCells)
        if (!bare.count(c)) floorSet.insert(c);
    // Bare portals have no floor but still count as occupied, so they are walled round and no wall
    // is put on them.
    std::set<std::pair<int, int>> occupied = floorSet;
    occupied.insert(portalCells.begin(), portalCells.end());
    std::vector<std::pair<int, int>> floorOrder(floorSet.begin(), floorSet.end());
    std::sort(floorOrder.begin(), floorOrder.end(), [](const auto& a, const auto& b) {
        return a.second < b.second || (a.second == b.second && a.first < b.first);
    });
    const std::set<std::pair<int, int>> coinSet(coinCells.begin(), coinCells.end());
    const std::set<std::pair<int, int>> portalSet(portalCells.begin(), portalCells.end());
    for (const auto& c : floorOrder) {
        d.Path.push_back(at(c, 0.0f));
        // The order of the tests settles shared cells: a start on a portal becomes Tile_Start.
        // Range excludes its upper bound, hence Tile_15 + 1.
        d.Type.push_back(c == start ? Tile_Start : coinSet.count(c) ? Tile_Coin : portalSet.count(c) ? Tile_Portal
                                                                                                    : static_cast<BlockType>(rng.Range(Tile_1, Tile_15 + 1)));
    }
    // The scan takes in a ring outside the drawn area. Diagonal neighbours count, so corners are
    // closed, and gaps inside the board become walls when they touch an occupied cell.
    for (int z = 0; z <= height + 1; ++z)
        for (int x = 0; x <= width + 1; ++x) {
            if (occupied.count({x, z})) continue;
            bool beside = false;
            for (int dz = -1; dz <= 1; ++dz)
                for (int dx = -1; dx <= 1; ++dx) beside = beside || occupied.count({x + dx, z + dz});
            if (beside) d.Wall.push_back(at({x, z}, 1.0f));
        }
    d.StartPoint = at(start, 1.0f);
    for (const auto& c : coinCells) d.Coin.push_back(at(c, 1.0f));
    for (const auto& c : rockCells) d.Rock.push_back(at(c, 1.0f));
    d.EndPoint = d.Coin.empty() ? d.StartPoint : d.Coin.back();
    for (std::size_t i = 0; i < portalCells.size(); ++i) {
        const int id = static_cast<int>(i) + 1;
        // Odd ids link forward and even ids back: 1 with 2, 3 with 4. In a chain 1 leads to 2, 2
        // to 3 and 3 back to 2, so nothing leads to 1.
        int link = id % 2 == 1 ? id + 1 : id - 1;
        if (shape == PortalShape::Chain) link = id == 1 ? 2 : id == 2 ? 3 : 2;
        // Every portal leads to the first, which leads to itself.
        if (shape == PortalShape::SelfLink) link = 1;
        d.PortalPosition.push_back(at(portalCells[i], 0.0f));
        d.PortalId.push_back(id);
        d.PortalLinkId.push_back(link);
    }
    d.MapSize = static_cast<float>(height + 2);
    if (!CheckStage(d, "shaped").empty()) return std::nullopt;
    return d;
}

}  // namespace

StageDataObject ShapedBoard(std::uint32_t seed, PortalShape shape) {
    // Each shape gets its own starting value for the same seed as long as the shape's number is
    // below 8: seed 3 with number 2 starts from 26.
    StageRandom rng(seed * 8u + static_cast<std::uint32_t>(shape));
    // The generator runs on between attempts instead of being seeded again, so a retry draws fresh
    // numbers. After 100000 failures an empty stage comes back, which callers have to tell from a
    // board.
    for (int attempt = 0; attempt < 100000; ++attempt)
        if (auto board = Attempt(rng, shape)) return *board;
    return {};
}

}  // namespace quorvale::stages
