/*
 * Makes boards by playing on them while they are still undecided. Generate runs its attempts on
 * one random stream: Layout::Build picks moves one by one, turning untouched cells into floor and
 * stoppers, then places coins and writes the board out. Each board that comes out is checked,
 * replayed with the intended moves, solved and filtered, and the one nearest the wanted difficulty
 * is kept. Attempts share the stream, so adding, removing or reordering a random draw can change
 * the stages that existing seeds give.
 */
#include "stagemodel/StageGenerator.h"

#include "puzzle/model/StageChecker.h"
#include "stagemodel/StageRandom.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace quorvale::stages {

namespace {

// What a cell of the board under construction holds.
enum class Kind : std::uint8_t {
    Unknown,  // not decided yet: ends as spare floor, a wall or nothing
    Wall,     // a wall from the start (the ring, or a slide's stopper)
    Floor,    // floor still present
    Fallen,   // floor the piece has left: a wall during play
    Bare,     // a portal's cell without floor
};

struct Step {
    int dx;
    int dz;
};
constexpr Move MOVES[4] = {Move::Right, Move::Left, Move::Up, Move::Down};
// The step of each of MOVES, in the same order.
constexpr Step STEPS[4] = {{StepX(MOVES[0]), StepZ(MOVES[0])}, {StepX(MOVES[1]), StepZ(MOVES[1])},
                           {StepX(MOVES[2]), StepZ(MOVES[2])}, {StepX(MOVES[3]), StepZ(MOVES[3])}};

// What ends a slide. Make puts the New ones on the board as the move is taken; the others stand
// for something already there.
enum class Stopper { Wall, NewWall, NewRock, Rock, Portal, NewPortal };

struct Option {
    // Index into both MOVES and STEPS.
    int dir = 0;
    // Cells slid, the cell of a portal the slide ends on included.
    int cells = 0;
    Stopper stopper = Stopper::Wall;
    // Cell of the far portal, set only for NewPortal; -1 otherwise.
    int exit = -1;
};

// One attempt: lays out a line of play, then finishes the board around it.
class Layout {
public:
    // Every grid is a flat array indexed by z * _w + x. The outer ring starts as wall, so a slide
    // meets a blocker before it leaves the board.
    Layout(const GeneratorControls& c, StageRandom& rng) : _c(c), _rng(rng) {
        _w = c.width;
        _h = c.height;
        const auto n = static_cast<std::size_t>(_w * _h);
        _kind.assign(n, Kind::Unknown);
        _floor.assign(n, false);
        _portal.assign(n, -1);
        _rock.assign(n, false);
        for (int z = 0; z < _h; ++z) {
            for (int x = 0; x < _w; ++x) {
                if (x == 0 || z == 0 || x == _w - 1 || z == _h - 1) _kind[Index(x, z)] = Kind::Wall;
            }
        }
    }

    // Lays out one line of play and its board. On false, intended may hold a partial line, so the
    // caller passes fresh objects for each attempt.
    bool Build(StageDataObject& out, std::vector<Move>& intended) {
        _piece = static_cast<int>(Index(_rng.Range(1, _w - 1), _rng.Range(1, _h - 1)));
        _start = _piece;
        _kind[Cell(_piece)] = Kind::Floor;
        _floor[Cell(_piece)] = true;
        const int moves = _rng.Range(_c.minMoves, _c.maxMoves + 1);
        double seconds = 0.0;
        for (int m = 0; m < moves; ++m) {
            std::vector<Option> options = Options();
            std::vector<double> weights;
            for (const Option& o : options) weights.push_back(Weight(o, m, moves));
            const int pick = _rng.Pick(weights);
            if (pick < 0) break;
            const Option& o = options[static_cast<std::size_t>(pick)];
            seconds += Rules::SLIDE_SECONDS_PER_UNIT * o.cells +
                       (o.stopper == Stopper::Portal || o.stopper == Stopper::NewPortal ? Rules::PORTAL_TRANSFER_TIME
                        : o.stopper == Stopper::Rock || o.stopper == Stopper::NewRock ? 2 * Rules::ROCK_SECONDS_PER_UNIT
                                                                                        : Rules::MOVE_END_DELAY);
            // The estimate may reach nine tenths of the bound, 6.75 of 7.5 seconds. The move that
            // passes it is dropped, unless even with it the line would be shorter than
            // _c.minMoves. With a minimum of 4, a fifth move that runs over is dropped and four
            // stand.
            if (seconds > _c.maxSeconds * 0.9 && m + 1 >= _c.minMoves) {
                if (m == 0) return false;
                break;
            }
            intended.push_back(MOVES[o.dir]);
            Make(o);
        }
        if (static_cast<int>(intended.size()) < _c.minMoves) return false;
        if (_rocksPlaced < _c.rocks || _pairsPlaced * 2 < _c.portals) return false;
        if (!PlaceCoins()) return false;
        AddSpareFloor();
        Emit(out);
        return true;
    }

private:
    std::size_t Cell(int i) const { return static_cast<std::size_t>(i); }
    std::size_t Index(int x, int z) const { return static_cast<std::size_t>(z * _w + x); }
    bool Interior(int x, int z) const { return x > 0 && z > 0 && x < _w - 1 && z < _h - 1; }

    bool Blocks(int i) const { return _kind[Cell(i)] == Kind::Wall || _kind[Cell(i)] == Kind::Fallen; }
    bool Free(int i) const { return _kind[Cell(i)] == Kind::Unknown && _portal[Cell(i)] < 0 && !_rock[Cell(i)]; }

    // Lists the ways the next slide could end: at whatever already blocks it, or earlier at
    // something new put on an untouched cell.
    std::vector<Option> Options() {
        std::vector<Option> options;
        const int px = _piece % _w;
        const int pz = _piece / _w;
        for (int d = 0; d < 4; ++d) {
            std::vector<int> run;
            int x = px + STEPS[d].dx;
            int z = pz + STEPS[d].dz;
            int blocker = -1;
            for (; x >= 0 && z >= 0 && x < _w && z < _h; x += STEPS[d].dx, z += STEPS[d].dz) {
                const int i = z * _w + x;
                if (Blocks(i) || _rock[Cell(i)] || _portal[Cell(i)] >= 0) {
                    blocker = i;
                    break;
                }
                run.push_back(i);
            }
            if (blocker < 0) continue;
            const int len = static_cast<int>(run.size());
            for (int n = 1; n <= len; ++n) {
                const int last = run[static_cast<std::size_t>(n - 1)];
                if (n < len) {
                    const int next = run[static_cast<std::size_t>(n)];
                    // The new stopper goes on the cell after the slide's last one. With five
                    // untouched cells before a wall, n from 1 to 4 can get a new wall and n = 5
                    // uses the old one.
                    if (Free(next)) {
                        options.push_back({d, n, Stopper::NewWall});
                        if (_rocksPlaced < _c.rocks) options.push_back({d, n, Stopper::NewRock});
                    }
                }
                if (Free(last) && _pairsPlaced * 2 < _c.portals) {
                    // PickExit draws a random number for each portal option it can offer, picked
                    // later or not, so the number of options affects later draws.
                    const int exit = PickExit(last, run, n);
                    if (exit >= 0) options.push_back({d, n, Stopper::NewPortal, exit});
                }
            }
            if (_rock[Cell(blocker)]) {
                options.push_back({d, len, Stopper::Rock});
            } else if (Blocks(blocker)) {
                // Blocks is tested before the portal case, so a portal whose floor has fallen acts
                // as a wall. A wall right beside the piece gives no move.
                if (len > 0) options.push_back({d, len, Stopper::Wall});
            } else {
                options.push_back({d, len + 1, Stopper::Portal});
            }
        }
        return options;
    }

    // A free cell for the far end of a new portal pair, away from the entry and its slide.
    int PickExit(int entry, const std::vector<int>& run, int n) {
        std::vector<int> cells;
        const int ex = entry % _w;
        const int ez = entry / _w;
        for (int z = 1; z < _h - 1; ++z) {
            for (int x = 1; x < _w - 1; ++x) {
                const int i = z * _w + x;
                if (!Free(i) || std::abs(x - ex) + std::abs(z - ez) < 3) continue;
                if (std::find(run.begin(), run.begin() + n, i) != run.begin() + n) continue;
                cells.push_back(i);
            }
        }
        if (cells.empty()) return -1;
        return cells[static_cast<std::size_t>(_rng.Range(0, static_cast<int>(cells.size())))];
    }

    // Rocks and portals grow likelier along the line, by a factor from 1 on the first move to 3 on
    // the last. With 5 moves, move 2 gives a factor of 2 and a weight of 5, against 1.6 for a wall
    // after 4 cells. The max avoids dividing by zero on a one-move line.
    double Weight(const Option& o, int move, int moves) const {
        const double late = 1.0 + 2.0 * move / std::max(1, moves - 1);
        switch (o.stopper) {
            case Stopper::NewRock:
            case Stopper::Rock: return 2.5 * late;
            case Stopper::NewPortal:
            case Stopper::Portal: return 2.5 * late;
            default: return 1.0 + 0.15 * o.cells;
        }
    }

    void Make(const Option& o) {
        const Step s = STEPS[o.dir];
        // Cells are counted from the piece's old place, so _piece must not change until the end of
        // the method.
        auto at = [&](int k) { return _piece + k * (s.dz * _w + s.dx); };
        // The cell left behind and every cell slid over lose their floor; fresh cells were floor.
        std::vector<int> eligible;
        // A bare portal cell has no floor to lose, so it stays Bare and the portal can be entered
        // again.
        if (o.cells > 0 && _kind[Cell(_piece)] == Kind::Floor) _kind[Cell(_piece)] = Kind::Fallen;
        const bool endsOnPortal = o.stopper == Stopper::Portal || o.stopper == Stopper::NewPortal;
        const int slideCells = endsOnPortal ? o.cells - 1 : o.cells;
        for (int k = 1; k <= slideCells; ++k) {
            const int c = at(k);
            // Untouched cells join the starting floor and may take a coin. Floor that was already
            // there, such as that under a pushed rock, is not offered.
            if (_kind[Cell(c)] == Kind::Unknown) {
                _floor[Cell(c)] = true;
                eligible.push_back(c);
            }
            // The piece rests on the last cell, which keeps its floor. For 4 cells to a wall, 1 to
            // 3 fall and 4 stays; for 4 cells into a portal, slideCells is 3, all three fall and
            // the portal's cell is handled below.
            _kind[Cell(c)] = k < slideCells || endsOnPortal ? Kind::Fallen : Kind::Floor;
        }
        int target = at(o.cells);
        switch (o.stopper) {
            case Stopper::NewWall: _kind[Cell(at(o.cells + 1))] = Kind::Wall; break;
            // Where the pushed rock comes to rest is not tracked here; the replay in Generate
            // tells whether the line still works. The rock's cell is never offered for a coin.
            case Stopper::NewRock: {
                const int r = at(o.cells + 1);
                _rockCells.push_back(r);
                _floor[Cell(r)] = true;
                _kind[Cell(r)] = Kind::Floor;  // pushed away at once: the floor under it stays
                ++_rocksPlaced;
                break;
            }
            case Stopper::Rock: {
                const int r = at(o.cells + 1);
                _rock[Cell(r)] = false;
                break;
            }
            case Stopper::NewPortal: {
                // The first pair gets ids 1 and 2, the second 3 and 4. Both ends must be added
                // before the fall through, which sends the piece along the new pair at once.
                const int pair = _pairsPlaced++;
                AddPortal(target, 2 * pair + 1, 2 * pair + 2);
                AddPortal(o.exit, 2 * pair + 2, 2 * pair + 1);
                [[fallthrough]];
            }
            case Stopper::Portal: {
                const int exit = ExitOf(target);
                if (exit != target) {
                    // The entry's floor falls as the piece leaves it; the exit's falls at the
                    // start of the next Make.
                    if (_kind[Cell(target)] == Kind::Floor) _kind[Cell(target)] = Kind::Fallen;
                    target = exit;
                }
                break;
            }
            case Stopper::Wall: break;
        }
        _piece = target;
        // Pushed even when empty, so that an index here is the move's number.
        _moveCells.push_back(std::move(eligible));
    }

    void AddPortal(int cell, int id, int link) {
        _portal[Cell(cell)] = static_cast<int>(_portals.size());
        _portals.push_back({cell, id, link});
        if (_rng.Chance(_c.portalFloor)) {
            _kind[Cell(cell)] = Kind::Floor;
            _floor[Cell(cell)] = true;
        } else {
            _kind[Cell(cell)] = Kind::Bare;
        }
    }

    int ExitOf(int cell) const {
        const int link = _portals[static_cast<std::size_t>(_portal[Cell(cell)])].link;
        for (const PortalAt& p : _portals) {
            if (p.id == link) return p.cell;
        }
        return cell;
    }

    // The last coin on the last move, the others spread over the earlier moves.
    bool PlaceCoins() {
        const int moves = static_cast<int>(_moveCells.size());
        if (moves == 0 || _moveCells.back().empty()) return false;
        std::vector<int> coins;
        // A copy, so that taken cells can be removed and no two coins share one.
        std::vector<std::vector<int>> pool = _moveCells;
        auto take = [&](int move) {
            auto& cells = pool[static_cast<std::size_t>(move)];
            const int k = _rng.Range(0, static_cast<int>(cells.size()));
            const int c = cells[static_cast<std::size_t>(k)];
            cells.erase(cells.begin() + k);
            return c;
        };
        // With 4 coins and 6 moves the three earlier coins aim at moves 1, 2 and 3 (5 / 4, 10 / 4
        // and 15 / 4 rounded down).
        for (int j = 0; j < _c.coins - 1; ++j) {
            // Aim at evenly spaced moves; fall back to the nearest earlier move with a free cell.
            int aim = moves > 1 ? (j + 1) * (moves - 1) / _c.coins : 0;
            int found = -1;
            // The search widens both ways from the aim, earlier side first: from 2 it goes on to
            // 1, 3, 0 and 4. The last move is left out.
            for (int delta = 0; delta < moves && found < 0; ++delta) {
                for (int cand : {aim - delta, aim + delta}) {
                    if (cand >= 0 && cand < moves - 1 && !pool[static_cast<std::size_t>(cand)].empty()) {
                        found = cand;
                        break;
                    }
                }
            }
            if (found < 0) {
                if (pool.back().size() < 2) return false;
                found = moves - 1;
            }
            coins.push_back(take(found));
        }
        // Cells lie in slide order and erase keeps it, so back() is the farthest one still free.
        auto& last = pool.back();
        if (last.empty()) return false;
        // The last coin at the far end of the last slide, so the whole slide is wanted.
        coins.push_back(last.back());
        _coins = coins;
        return true;
    }

    // Looks at the starting floor in _floor, not at what is left after play, and counts a bare
    // portal cell as floor.
    bool NextToFloor(int x, int z, bool diagonal) const {
        for (int dz = -1; dz <= 1; ++dz) {
            for (int dx = -1; dx <= 1; ++dx) {
                if ((dx == 0 && dz == 0) || (!diagonal && dx != 0 && dz != 0)) continue;
                const int nx = x + dx, nz = z + dz;
                if (nx < 0 || nz < 0 || nx >= _w || nz >= _h) continue;
                const std::size_t i = Index(nx, nz);
                if (_floor[i] || _portal[i] >= 0) return true;
            }
        }
        return false;
    }

    void AddSpareFloor() {
        std::vector<int> cells;
        for (int z = 1; z < _h - 1; ++z) {
            for (int x = 1; x < _w - 1; ++x) {
                if (Free(z * _w + x)) cells.push_back(z * _w + x);
            }
        }
        _rng.Shuffle(cells);
        for (int c : cells) {
            // Floor added here counts for the cells after it, so spare floor can grow outwards.
            // Wall stoppers are not Free and are kept, and Chance is drawn only beside floor.
            if (NextToFloor(c % _w, c / _w, false) && _rng.Chance(_c.extraFloor)) _floor[Cell(c)] = true;
        }
    }

    void Emit(StageDataObject& out) {
        // The board is moved so that its lowest wall or floor cell is at x = 0 and z = 0.
        int minX = _w, minZ = _h, maxX = 0, maxZ = 0;
        // The bounds have to be known before the first call of pos. If the lowest used column is
        // 2, column 5 is written as 3.
        for (int z = 0; z < _h; ++z) {
            for (int x = 0; x < _w; ++x) {
                const std::size_t i = Index(x, z);
                if (!_floor[i] && _portal[i] < 0 && !NextToFloor(x, z, true)) continue;
                minX = std::min(minX, x);
                minZ = std::min(minZ, z);
                maxX = std::max(maxX, x);
                maxZ = std::max(maxZ, z);
            }
        }
        auto pos = [&](int i, float y) {
            return Position{static_cast<float>(i % _w - minX), y, static_cast<float>(i / _w - minZ)};
        };
        out = StageDataObject{};
        out.StartPoint = pos(_start, 1.0f);
        out.EndPoint = out.StartPoint;
        const int tileA = _rng.Range(0, 15);
        // Adding 1 to 14 modulo 15 never gives tileA back, so the checkerboard has two different
        // tiles: 12 and a draw of 5 give 2.
        const int tileB = (tileA + _rng.Range(1, 15)) % 15;
        for (int z = 0; z < _h; ++z) {
            for (int x = 0; x < _w; ++x) {
                const std::size_t i = Index(x, z);
                const int cell = static_cast<int>(i);
                // Path and Type grow together, one type per floor cell. Later tests win: start
                // over coin over portal over plain tile.
                if (_floor[i]) {
                    out.Path.push_back(pos(cell, 0.0f));
                    BlockType type = static_cast<BlockType>(Tile_1 + ((x + z) % 2 ? tileB : tileA));
                    if (_portal[i] >= 0) type = Tile_Portal;
                    if (std::find(_coins.begin(), _coins.end(), cell) != _coins.end()) type = Tile_Coin;
                    if (cell == _start) type = Tile_Start;
                    out.Type.push_back(type);
                } else if (_portal[i] < 0 && NextToFloor(x, z, true)) {
                    out.Wall.push_back(pos(cell, 1.0f));
                }
            }
        }
        for (int c : _coins) out.Coin.push_back(pos(c, 1.0f));
        for (int r : _rockCells) out.Rock.push_back(pos(r, 1.0f));
        for (const PortalAt& p : _portals) {
            out.PortalPosition.push_back(pos(p.cell, 0.0f));
            out.PortalId.push_back(p.id);
            out.PortalLinkId.push_back(p.link);
        }
        out.MapSize = static_cast<float>(std::max(maxX - minX, maxZ - minZ) + 1);
    }

    struct PortalAt {
        int cell;
        int id;
        int link;
    };

    const GeneratorControls& _c;
    StageRandom& _rng;
    int _w = 0;
    int _h = 0;
    int _piece = 0;
    int _start = 0;
    int _rocksPlaced = 0;
    int _pairsPlaced = 0;
    // State during the line of play; _floor instead records the board as it stands at the start,
    // so it stays true after a cell has fallen.
    std::vector<Kind> _kind;
    std::vector<bool> _floor;
    std::vector<int> _portal;
    std::vector<bool> _rock;
    std::vector<int> _rockCells;
    std::vector<PortalAt> _portals;
    std::vector<std::vector<int>> _moveCells;
    std::vector<int> _coins;
};

std::string ControlsFault(const GeneratorControls& c) {
    if (c.width < 3 || c.height < 3 || c.width > 64 || c.height > 64) return "the board must be 3 to 64 cells each way";
    if (c.coins < 1 || c.coins > StageModel::MAX_COINS) return "coins must be 1 to 64";
    if (c.rocks < 0 || c.rocks > StageModel::MAX_ROCKS) return "rocks must be 0 to 32";
    if (c.portals < 0 || c.portals % 2 != 0 || c.portals > 16) return "portals must be an even number from 0 to 16";
    if (c.minMoves < 1 || c.maxMoves < c.minMoves || c.maxMoves > 64) return "moves must satisfy 1 <= min <= max <= 64";
    // Written as negated ranges so that NaN, which fails these comparisons, is refused too.
    if (!(c.extraFloor >= 0.0 && c.extraFloor <= 1.0) || !(c.portalFloor >= 0.0 && c.portalFloor <= 1.0)) {
        return "chances must be from 0 to 1";
    }
    if (!(c.maxSeconds > 0.0) || !std::isfinite(c.difficulty)) return "the time bound and difficulty must be numbers";
    if (c.attempts < 1 || c.candidates < 1) return "attempts and candidates must be at least 1";
    return {};
}

}  // namespace

void ApplySolution(StageDataObject& data, const SolveResult& solve) {
    data.EndPoint = Position{static_cast<float>(solve.shortest.finalCell.x), 1.0f,
                             static_cast<float>(solve.shortest.finalCell.z)};
}

std::optional<GeneratedStage> Generate(std::uint32_t seed, const GeneratorControls& controls, std::string& error) {
    error = ControlsFault(controls);
    if (!error.empty()) return std::nullopt;
    StageRandom rng(seed);
    std::optional<GeneratedStage> best;
    int found = 0;
    SolveOptions solveOptions;
    solveOptions.stateLimit = controls.stateLimit;
    std::string why = "no attempt laid out a line of play";
    int attempt = 0;
    for (; attempt < controls.attempts && found < controls.candidates; ++attempt) {
        Layout layout(controls, rng);
        StageDataObject data;
        std::vector<Move> intended;
        if (!layout.Build(data, intended)) continue;
        if (!CheckStage(data, "generated").empty()) {
            why = "a laid-out board broke an invariant";
            continue;
        }
        std::string buildError;
        const auto model = StageModel::Build(data, buildError);
        if (!model) {
            why = buildError;
            continue;
        }
        if (Play(*model, intended).outcome != Outcome::Cleared) {
            why = "a laid-out line of play did not clear its board";
            continue;
        }
        SolveResult solve = Solve(*model, solveOptions);
        if (!solve.solved) {
            why = solve.limitReached ? "boards were too large to solve" : "boards had no solution";
            continue;
        }
        // The solver can find a shorter way than the intended line, so its own count is tested
        // here.
        if (solve.moves < controls.minMoves || solve.moves > controls.maxMoves) {
            why = "solutions were shorter or longer than the move bounds";
            continue;
        }
        if (solve.fastest.seconds > controls.maxSeconds) {
            why = "solutions took longer than the time bound";
            continue;
        }
        // Asks for at least one push and one transfer in the shortest solution, not for the use of
        // each rock and portal.
        if (controls.requireUse && ((controls.rocks > 0 && solve.shortest.pushes == 0) ||
                                    (controls.portals > 0 && solve.shortest.transfers == 0))) {
            why = "solutions went round the rocks or portals";
            continue;
        }
        if (solve.shortest.rocksOverCoins > 0 || solve.fastest.rocksOverCoins > 0) {
            why = "solutions pushed rocks over coins";
            continue;
        }
        // Counts each board that passed, kept or not, so the loop ends after controls.candidates
        // of them.
        ++found;
        ApplySolution(data, solve);
        // This and ApplySolution have to come before data and solve are moved from below. With a
        // target of 5.5, a 5.1 beats a 6.0; on a tie the earlier board stays.
        const double distance = std::fabs(solve.difficulty - controls.difficulty);
        if (!best || distance < std::fabs(best->solve.difficulty - controls.difficulty)) {
            best = GeneratedStage{std::move(data), std::move(solve), 0};
        }
    }
    if (!best) {
        error = fmt::format("no stage after {} attempts: {}", attempt, why);
        return std::nullopt;
    }
    // Counts all attempts run, those after the kept board included.
    best->attempts = attempt;
    return best;
}

}  // namespace quorvale::stages
