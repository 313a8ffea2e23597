/*
 * Compiles a stage description into flat grid arrays and plays moves on it by turning one small
 * state into the next. Build enforces the model's limits, numbers floor tiles, coins and rocks,
 * and leaves a layout that later calls only read. A state holds bit masks over those numbers, so
 * it has meaning only with the model that made it. Apply copies the state, finds what stops the
 * piece, settles fallen floor, coins, a pushed rock or a portal, and last tests for a dead end;
 * Play chains such moves.
 */
#include "puzzle/model/StageModel.h"

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace quorvale::stages {

namespace {

struct Step {
    int dx;
    int dz;
};

Step StepOf(Move move) { return {StepX(move), StepZ(move)}; }

// A coordinate as a whole number within the model's reach; nothing when it is not one.
std::optional<int> Whole(float v) {
    // The finite and range tests come first so that the cast to int is defined; -3.0 passes, 2.5
    // does not.
    if (!std::isfinite(v) || std::fabs(v) > 1.0e6f || std::floor(v) != v) return std::nullopt;
    return static_cast<int>(v);
}

}  // namespace

std::string_view OutcomeName(Outcome outcome) {
    switch (outcome) {
        case Outcome::Playing: return "undecided";
        case Outcome::Cleared: return "cleared";
        case Outcome::Lost: return "lost";
        case Outcome::Hung: return "hung";
    }
    // Reached only by a value outside the four enumerators.
    return "undecided";
}

std::size_t StateHash::operator()(const State& s) const noexcept {
    // 64-bit mixing of the words; states differ in few bits, so each word is scrambled.
    auto mix = [](std::uint64_t h, std::uint64_t v) {
        h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
        h ^= h >> 31;
        h *= 0xbf58476d1ce4e5b9ULL;
        return h;
    };
    // The hash covers the same fields that State's equality compares, so equal states hash alike;
    // a new field in State belongs here too, or states differing only in it will collide.
    std::uint64_t h = s.piece;
    for (std::uint64_t w : s.fallen) h = mix(h, w);
    h = mix(h, s.coins);
    h = mix(h, s.rocks);
    return static_cast<std::size_t>(h ^ (h >> 29));
}

std::optional<StageModel> StageModel::Build(const StageDataObject& data, std::string& error) {
    bool first = true;
    int minX = 0, maxX = 0, minZ = 0, maxZ = 0;
    // Converts a position and widens the bounding box by it, so the grid size is known only after
    // every list has gone through here.
    auto take = [&](const Position& p, const char* what) -> std::optional<Cell> {
        const auto x = Whole(p.x);
        const auto z = Whole(p.z);
        if (!x || !z) {
            error = fmt::format("{} ({}, {}, {}) is not on a whole-number cell", what, p.x, p.y, p.z);
            return std::nullopt;
        }
        // The box is seeded from the first position rather than from 0: a board from x = 10 to 14
        // must not stretch back to the origin.
        if (first) {
            minX = maxX = *x;
            minZ = maxZ = *z;
            first = false;
        }
        minX = std::min(minX, *x);
        maxX = std::max(maxX, *x);
        minZ = std::min(minZ, *z);
        maxZ = std::max(maxZ, *z);
        return Cell{*x, *z};
    };
    const auto start = take(data.StartPoint, "the start");
    if (!start) return std::nullopt;
    std::vector<Cell> path, walls, coins, rocks, portals;
    const struct {
        const std::vector<Position>* list;
        std::vector<Cell>* cells;
        const char* what;
    } lists[] = {{&data.Path, &path, "a Path cell"},
                 {&data.Wall, &walls, "a wall"},
                 {&data.Coin, &coins, "a coin"},
                 {&data.Rock, &rocks, "a rock"},
                 {&data.PortalPosition, &portals, "a portal"}};
    for (const auto& l : lists) {
        for (const Position& p : *l.list) {
            const auto cell = take(p, l.what);
            if (!cell) return std::nullopt;
            l.cells->push_back(*cell);
        }
    }
    // The 3 is the span's own 1 plus two margin cells, so at most 126 cells fit a side. A grid of
    // 128 x 128 has indices up to 16383, which fit the 16-bit piece field.
    if (maxX - minX + 3 > MAX_GRID_SIDE || maxZ - minZ + 3 > MAX_GRID_SIDE) {
        error = fmt::format("the board spans {} x {} cells, more than the model's {}", maxX - minX + 1,
                            maxZ - minZ + 1, MAX_GRID_SIDE - 2);
        return std::nullopt;
    }
    // Repeated entries count here, although they are merged into one tile below. The limit matches
    // the 4 x 64 bits of State::fallen.
    if (path.size() > static_cast<std::size_t>(MAX_FLOOR)) {
        error = fmt::format("{} Path cells, more than the model's {}", path.size(), MAX_FLOOR);
        return std::nullopt;
    }
    if (coins.size() > static_cast<std::size_t>(MAX_COINS)) {
        error = fmt::format("{} coins, more than the model's {}", coins.size(), MAX_COINS);
        return std::nullopt;
    }
    if (rocks.size() > static_cast<std::size_t>(MAX_ROCKS)) {
        error = fmt::format("{} rocks, more than the model's {}", rocks.size(), MAX_ROCKS);
        return std::nullopt;
    }
    // The identifier and link lists run parallel to the portals and are indexed by portal number
    // below, so short lists must be refused first.
    if (data.PortalId.size() < portals.size() || data.PortalLinkId.size() < portals.size()) {
        error = "fewer portal identifiers or links than portals";
        return std::nullopt;
    }

    StageModel m;
    // One empty cell of margin on every side, so a neighbour of any listed cell is inside.
    m._originX = minX - 1;
    m._originZ = minZ - 1;
    // With x from 10 to 14 the origin is 9 and the width 7, so the listed cells take columns 1 to
    // 5.
    m._width = maxX - minX + 3;
    m._height = maxZ - minZ + 3;
    const std::size_t cells = static_cast<std::size_t>(m._width) * static_cast<std::size_t>(m._height);
    m._wall.assign(cells, 0);
    m._floor.assign(cells, -1);
    m._rock.assign(cells, -1);
    m._portal.assign(cells, -1);
    m._coins.assign(cells, 0);
    // Row by row, z choosing the row: with origin (9, -1) and width 7, cell (12, 2) is 3 * 7 + 3 =
    // 24. CellAt undoes this.
    auto index = [&](Cell c) { return (c.z - m._originZ) * m._width + (c.x - m._originX); };

    for (Cell c : walls) m._wall[static_cast<std::size_t>(index(c))] = 1;
    for (Cell c : path) {
        const int i = index(c);
        if (m._floor[static_cast<std::size_t>(i)] >= 0) continue;  // a repeated entry is one tile
        m._floor[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(m._floorCells.size());
        m._floorCells.push_back(i);
    }
    for (std::size_t k = 0; k < coins.size(); ++k) {
        const int i = index(coins[k]);
        // Coins sharing a cell each keep a bit of their own in its mask, and are collected
        // together.
        m._coins[static_cast<std::size_t>(i)] |= std::uint64_t{1} << k;
        m._coinCells.push_back(i);
    }
    // Three coins give binary 111. Sixty-four need their own case, because shifting a 64-bit value
    // by 64 is undefined.
    m._allCoins = coins.empty() ? 0 : (coins.size() == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << coins.size()) - 1);
    for (std::size_t k = 0; k < rocks.size(); ++k) {
        const int i = index(rocks[k]);
        // A grid cell holds a single rock number, so a second rock there could not be represented.
        if (m._rock[static_cast<std::size_t>(i)] >= 0) {
            error = fmt::format("two rocks on the cell ({}, {})", rocks[k].x, rocks[k].z);
            return std::nullopt;
        }
        m._rock[static_cast<std::size_t>(i)] = static_cast<std::int8_t>(k);
        m._rockCells.push_back(i);
        m._initial.rocks |= std::uint32_t{1} << k;
    }
    for (std::size_t k = 0; k < portals.size(); ++k) {
        PortalLink portal;
        portal.cell = index(portals[k]);
        // Only a portal at height 0 is found by the game's portal check; others just stop the piece.
        portal.transfers = data.PortalPosition[k].y == 0.0f;
        portal.exit = portal.cell;
        // The first portal whose identifier matches the link wins. Without a match the exit stays
        // the portal's own cell, which Apply treats as no transfer of place.
        for (std::size_t q = 0; q < portals.size(); ++q) {
            if (data.PortalId[q] == data.PortalLinkId[k]) {
                portal.exit = index(portals[q]);
                break;
            }
        }
        auto& slot = m._portal[static_cast<std::size_t>(portal.cell)];
        // Two portals on one cell at different heights: the one the portal check can find counts.
        if (slot < 0 || (!m._portals[static_cast<std::size_t>(slot)].transfers && portal.transfers)) {
            slot = static_cast<std::int16_t>(k);
        }
        m._portals.push_back(portal);
    }
    m._initial.piece = static_cast<std::uint16_t>(index(*start));
    // Coins on the start cell are touched before play opens.
    if (m.Collect(m._initial, m._initial.piece)) m._initialOutcome = Outcome::Cleared;
    return m;
}

// The coordinates must be tested before they are combined: with width 7, column 7 of row 0 would
// otherwise pass as column 0 of row 1.
std::optional<int> StageModel::IndexOf(Cell cell) const {
    const int x = cell.x - _originX;
    const int z = cell.z - _originZ;
    if (!Inside(x, z)) return std::nullopt;
    return z * _width + x;
}

std::optional<State> StageModel::StateOf(const LiveBoard& board) const {
    State s;
    const auto piece = IndexOf(board.piece);
    if (!piece) return std::nullopt;
    s.piece = static_cast<std::uint16_t>(*piece);
    for (Cell c : board.wallsAdded) {
        const auto i = IndexOf(c);
        if (!i) return std::nullopt;
        const int f = _floor[static_cast<std::size_t>(*i)];
        if (f < 0) return std::nullopt;
        // Floor tile 70 is bit 6 of word 1.
        s.fallen[static_cast<std::size_t>(f) / 64] |= std::uint64_t{1} << (f % 64);
    }
    // Coins are stored as collected but listed as left, so the mask starts full and loses the bits
    // of each listed cell. Rocks are stored as present and start from none.
    s.coins = _allCoins;
    for (Cell c : board.coinsLeft) {
        const auto i = IndexOf(c);
        if (!i || !_coins[static_cast<std::size_t>(*i)]) return std::nullopt;
        s.coins &= ~_coins[static_cast<std::size_t>(*i)];
    }
    for (Cell c : board.rocksLeft) {
        const auto i = IndexOf(c);
        if (!i || _rock[static_cast<std::size_t>(*i)] < 0) return std::nullopt;
        s.rocks |= std::uint32_t{1} << _rock[static_cast<std::size_t>(*i)];
    }
    return s;
}

// Inverse of StateOf: bit order decides the order of the lists, and two uncollected coins on one
// cell list that cell twice, which StateOf accepts.
LiveBoard StageModel::BoardOf(const State& state) const {
    LiveBoard board;
    board.piece = CellAt(state.piece);
    for (std::size_t f = 0; f < _floorCells.size(); ++f)
        if ((state.fallen[f / 64] >> (f % 64)) & 1) board.wallsAdded.push_back(CellAt(_floorCells[f]));
    for (std::size_t k = 0; k < _coinCells.size(); ++k)
        if (!((state.coins >> k) & 1)) board.coinsLeft.push_back(CellAt(_coinCells[k]));
    for (std::size_t k = 0; k < _rockCells.size(); ++k)
        if ((state.rocks >> k) & 1) board.rocksLeft.push_back(CellAt(_rockCells[k]));
    return board;
}

// Fallen floor counts as wall, which is how the piece's own trail comes to stop later slides,
// pushed rocks and portal exits. The index must lie inside the grid.
bool StageModel::IsWall(const State& state, int index) const {
    if (_wall[static_cast<std::size_t>(index)]) return true;
    const int f = _floor[static_cast<std::size_t>(index)];
    return f >= 0 && ((state.fallen[static_cast<std::size_t>(f) / 64] >> (f % 64)) & 1);
}

bool StageModel::RockAt(const State& state, int index) const {
    const int r = _rock[static_cast<std::size_t>(index)];
    return r >= 0 && ((state.rocks >> r) & 1);
}

int StageModel::CoinsCollected(const State& state) const { return std::popcount(state.coins); }

// True only on the call that adds the last missing coin. Revisiting an emptied cell gives false,
// and so does a stage without coins.
bool StageModel::Collect(State& state, int index) const {
    const std::uint64_t here = _coins[static_cast<std::size_t>(index)];
    if (!here || (state.coins & here) == here) return false;
    state.coins |= here;
    return _allCoins != 0 && state.coins == _allCoins;
}

// A cell without floor is left as it was, so it stays open after the piece has passed.
void StageModel::Fall(State& state, int index) const {
    const int f = _floor[static_cast<std::size_t>(index)];
    if (f >= 0) state.fallen[static_cast<std::size_t>(f) / 64] |= std::uint64_t{1} << (f % 64);
}

// Only walls close a side; a neighbouring rock or portal leaves the piece a way to move.
bool StageModel::BoxedIn(const State& state, int index) const {
    const int x = index % _width;
    const int z = index / _width;
    const Step steps[] = {{0, 1}, {1, 0}, {-1, 0}, {0, -1}};
    for (const Step& s : steps) {
        // Beyond the margin there is nothing, and nothing beside the piece is not a dead end.
        if (!Inside(x + s.dx, z + s.dz)) return false;
        if (!IsWall(state, (z + s.dz) * _width + (x + s.dx))) return false;
    }
    return true;
}

MoveOutcome StageModel::Apply(const State& state, Move move) const {
    MoveOutcome out;
    out.next = state;
    out.finalCell = state.piece;
    const Step step = StepOf(move);
    const int px = state.piece % _width;
    const int pz = state.piece / _width;
    auto at = [&](int k) { return (pz + k * step.dz) * _width + (px + k * step.dx); };

    // The piece's cast: a wall is met before a rock or portal on its cell, a rock before a portal.
    enum class Hit { Nothing, Wall, Rock, Portal } hit = Hit::Nothing;
    int k = 1;
    // The scan starts one cell ahead, so a portal under the piece does not stop it. After the loop
    // k is still the distance to whatever was hit.
    for (; Inside(px + k * step.dx, pz + k * step.dz); ++k) {
        const int c = at(k);
        if (IsWall(state, c)) {
            hit = Hit::Wall;
        } else if (RockAt(state, c)) {
            hit = Hit::Rock;
        } else if (_portal[static_cast<std::size_t>(c)] >= 0) {
            hit = Hit::Portal;
        }
        if (hit != Hit::Nothing) break;
    }
    // Running off the grid leaves the result at None and the state unchanged.
    if (hit == Hit::Nothing) return out;

    // A portal is entered, while a wall or rock stops the piece one cell short: at distance 4 the
    // slide is 4 cells for a portal and 3 otherwise.
    const int cells = hit == Hit::Portal ? k : k - 1;
    if (hit == Hit::Wall && cells == 0) {
        out.result = MoveResult::Blocked;
        return out;
    }
    // No cells slid can only mean an adjacent rock here, as an adjacent wall has returned above
    // and a portal is at least one cell away.
    out.result = cells > 0 ? MoveResult::Slide : MoveResult::Push;
    out.slid = cells;
    State& next = out.next;

    // Slide: every cell left behind loses its floor; coins on the way are touched.
    for (int i = 0; i < cells; ++i) Fall(next, at(i));
    // Starts at 1, since coins on the starting cell were taken on arrival or in Build. Cells go in
    // travel order, so the clearing coin fixes the time and the cell where the piece is seen.
    for (int i = 1; i <= cells; ++i) {
        if (Collect(next, at(i))) {
            out.outcome = Outcome::Cleared;
            out.seconds = Rules::SLIDE_SECONDS_PER_UNIT * (i - Rules::COIN_CONTACT_DISTANCE);
            out.finalCell = at(i);
            // The state's piece goes to the end of the slide, whereas finalCell keeps the coin's
            // cell; the two can differ after a clear.
            next.piece = static_cast<std::uint16_t>(at(cells));
            return out;
        }
    }
    const int target = at(cells);
    next.piece = static_cast<std::uint16_t>(target);
    out.finalCell = target;
    const double slideTime = Rules::SLIDE_SECONDS_PER_UNIT * cells;

    if (hit == Hit::Rock) {
        // The rock slides to the first wall on its line, lands on that wall's cell and drops off.
        const int rockCell = at(k);
        const int rx = rockCell % _width;
        const int rz = rockCell / _width;
        // A pushed rock leaves the state for good, whether or not a wall stops it.
        next.rocks &= ~(std::uint32_t{1} << _rock[static_cast<std::size_t>(rockCell)]);
        // Only walls end this scan; other rocks and portals are passed over. A wall three cells
        // beyond the rock gives a distance of 3, and coins count only on cells before that wall.
        for (int j = 1; Inside(rx + j * step.dx, rz + j * step.dz); ++j) {
            const int c = (rz + j * step.dz) * _width + (rx + j * step.dx);
            if (IsWall(next, c)) {
                out.rockDistance = j;
                break;
            }
            if (_coins[static_cast<std::size_t>(c)] & ~next.coins) out.rockOverCoin = true;
        }
        // Distance 0 is free to mean that no wall was found, because the scan begins at 1.
        if (out.rockDistance == 0) {
            out.outcome = Outcome::Hung;
            out.seconds = slideTime;
            return out;
        }
        // The piece is released when the rock has gone; no dead-end test follows a push.
        out.seconds = slideTime + Rules::ROCK_SECONDS_PER_UNIT * out.rockDistance;
        return out;
    }

    if (hit == Hit::Portal) {
        const PortalLink& portal = _portals[static_cast<std::size_t>(_portal[static_cast<std::size_t>(target)])];
        if (portal.transfers) {
            out.transferred = true;
            // An exit walled since (its floor fell) leads nowhere, like a link to no portal.
            const int exit = IsWall(next, portal.exit) ? target : portal.exit;
            // The slide left the floor of its last cell standing, so the portal's own tile falls
            // here, and only if the piece really leaves it.
            if (exit != target) {
                Fall(next, target);
                next.piece = static_cast<std::uint16_t>(exit);
                out.finalCell = exit;
            }
            // When the piece stayed on the portal its coins were already taken by the slide, so
            // this is false and the full transfer time applies.
            if (Collect(next, exit)) {
                out.outcome = Outcome::Cleared;
                out.seconds = slideTime + Rules::PORTAL_SHRINK_TIME;
                return out;
            }
            out.seconds = slideTime + Rules::PORTAL_TRANSFER_TIME;
        } else {
            out.seconds = slideTime + Rules::MOVE_END_DELAY;
        }
    } else {
        out.seconds = slideTime + Rules::MOVE_END_DELAY;
    }
    // Tested on the new state, after the trail has fallen: the cell the piece came from may now be
    // the fourth wall. Pushes and clears have returned before this point.
    if (BoxedIn(next, next.piece)) {
        out.outcome = Outcome::Lost;
        out.seconds += Rules::LOSE_DELAY;
    }
    return out;
}

// A stage already cleared at the start plays no moves. Moves that are blocked or hit nothing still
// add a step and count as used, but take no time.
PlayResult Play(const StageModel& model, const std::vector<Move>& moves) {
    PlayResult r;
    State s = model.Initial();
    r.outcome = model.InitialOutcome();
    r.finalCell = model.CellAt(s.piece);
    for (Move m : moves) {
        if (r.outcome != Outcome::Playing) break;
        MoveOutcome o = model.Apply(s, m);
        r.seconds += o.seconds;
        r.outcome = o.outcome;
        // Taken from the outcome rather than the new state, so that a clearing move reports the
        // last coin's cell.
        r.finalCell = model.CellAt(o.finalCell);
        s = o.next;
        r.steps.push_back(o);
        ++r.movesUsed;
    }
    r.coins = model.CoinsCollected(s);
    return r;
}

}  // namespace quorvale::stages
