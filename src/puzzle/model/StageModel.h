#pragma once
// A pure rule model of one stage: the board's fixed layout built once from a description, and
// small value states that moves turn into new states. The solver, the generator and the rule
// tests run on it; a replay through the game checks that the two agree.
#include "core/Direction.h"
#include "puzzle/Rules.h"
#include "puzzle/StageDataObject.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvale::stages {

// The four moves are the game's own; the solver tries them in this order.
using Move = Direction;
inline constexpr std::array<Move, 4> ALL_MOVES{Move::Right, Move::Left, Move::Up, Move::Down};

// A cell of the board by whole-number x and z.
struct Cell {
    int x = 0;
    int z = 0;
    friend bool operator==(const Cell&, const Cell&) = default;
};


enum class Outcome : std::uint8_t {
    Playing,
    Cleared,
    Lost,
    // A pushed rock found no wall on its line: the game never releases the piece.
    Hung,
};
std::string_view OutcomeName(Outcome outcome);

// Everything that changes during play. Cells are grid indices of the model that made the state.
struct State {
    // Floor tiles that have fallen (a wall stands in their cell), by floor index.
    std::array<std::uint64_t, 4> fallen{};
    // Coins collected, by coin index.
    std::uint64_t coins = 0;
    // Rocks still on the board, by rock index.
    std::uint32_t rocks = 0;
    std::uint16_t piece = 0;
    friend bool operator==(const State&, const State&) = default;
};

// A board in play as the game holds it, cell by cell.
struct LiveBoard {
    Cell piece;
    // Cells where floor fell and a wall now stands.
    std::vector<Cell> wallsAdded;
    std::vector<Cell> coinsLeft;
    // Rocks not yet pushed, on their starting cells.
    std::vector<Cell> rocksLeft;
};

struct StateHash {
    std::size_t operator()(const State& s) const noexcept;
};

struct MoveOutcome {
    MoveResult result = MoveResult::None;
    Outcome outcome = Outcome::Playing;
    State next;
    // Cells the piece slid, and the distance the pushed rock travelled (0 when none was pushed).
    int slid = 0;
    int rockDistance = 0;
    bool transferred = false;
    // The pushed rock slid over a coin not yet collected (whether a rock takes coins is the game's
    // choice; the shipped solutions avoid the question).
    bool rockOverCoin = false;
    // Seconds from the move being made until the next move can be made on a settled board, or
    // until the stage is decided when the move decides it.
    double seconds = 0.0;
    // Grid index where the piece is seen at the end: the last coin's cell when the move clears the
    // stage (the piece stops there), else the piece's cell.
    int finalCell = 0;
};

class StageModel {
public:
    // Limits of the model; larger stages are refused with a message.
    static constexpr int MAX_GRID_SIDE = 128;
    static constexpr int MAX_FLOOR = 256;
    static constexpr int MAX_COINS = 64;
    static constexpr int MAX_ROCKS = 32;

    static std::optional<StageModel> Build(const StageDataObject& data, std::string& error);

    State Initial() const { return _initial; }
    Outcome InitialOutcome() const { return _initialOutcome; }
    MoveOutcome Apply(const State& state, Move move) const;
    // The state of a live board of this stage; nothing when one of its cells is not where this
    // stage can have it (off the grid, a wall added off the floor, a coin or rock the stage lacks).
    std::optional<State> StateOf(const LiveBoard& board) const;
    // The cells of a state, the other way round.
    LiveBoard BoardOf(const State& state) const;

    int CoinCount() const { return static_cast<int>(_coinCells.size()); }
    int RockCount() const { return static_cast<int>(_rockCells.size()); }
    int PortalCount() const { return static_cast<int>(_portals.size()); }
    int FloorCount() const { return static_cast<int>(_floorCells.size()); }
    int CoinsCollected(const State& state) const;

    Cell CellAt(int index) const { return {index % _width + _originX, index / _width + _originZ}; }
    std::optional<int> IndexOf(Cell cell) const;
    // A wall stands in the cell: one of the description's or one where floor fell.
    bool IsWall(const State& state, int index) const;
    bool RockAt(const State& state, int index) const;

private:
    struct PortalLink {
        int cell = 0;
        bool transfers = false;
        int exit = 0;
    };

    bool Inside(int x, int z) const { return x >= 0 && z >= 0 && x < _width && z < _height; }
    // Collects the coins of a cell; true when that completes the stage's coins.
    bool Collect(State& state, int index) const;
    bool BoxedIn(const State& state, int index) const;
    void Fall(State& state, int index) const;

    int _width = 0;
    int _height = 0;
    int _originX = 0;
    int _originZ = 0;
    std::vector<std::uint8_t> _wall;
    std::vector<std::int16_t> _floor;
    std::vector<std::int8_t> _rock;
    std::vector<std::int16_t> _portal;
    std::vector<std::uint64_t> _coins;
    std::vector<int> _floorCells;
    std::vector<int> _coinCells;
    std::vector<int> _rockCells;
    std::vector<PortalLink> _portals;
    std::uint64_t _allCoins = 0;
    State _initial;
    Outcome _initialOutcome = Outcome::Playing;
};

// A sequence of moves played from the start until the stage is decided or the moves run out.
struct PlayResult {
    std::vector<MoveOutcome> steps;
    Outcome outcome = Outcome::Playing;
    // Play time in seconds up to the decision (or to the settled board after the last move).
    double seconds = 0.0;
    int coins = 0;
    Cell finalCell;
    // Moves made, up to and including the one that decided the stage.
    int movesUsed = 0;
};
PlayResult Play(const StageModel& model, const std::vector<Move>& moves);

}  // namespace quorvale::stages
