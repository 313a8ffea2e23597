#pragma once
// The four moves of the piece, one vocabulary for the game, its replays and the stage tools. The
// values are the codes the piece hands to a pushed rock (0 left, 1 right, 2 up, 3 down).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvale {

enum class Direction : int { Left = 0, Right = 1, Up = 2, Down = 3 };

// Steps of one cell along the board: right is +x, up is +z.
constexpr int StepX(Direction d) { return d == Direction::Right ? 1 : d == Direction::Left ? -1 : 0; }
constexpr int StepZ(Direction d) { return d == Direction::Up ? 1 : d == Direction::Down ? -1 : 0; }

// The letter of a move in replays, scripts and tools: R, L, U, D.
constexpr char DirectionLetter(Direction d) {
    switch (d) {
        case Direction::Right: return 'R';
        case Direction::Left: return 'L';
        case Direction::Up: return 'U';
        case Direction::Down: return 'D';
    }
    return '?';
}

constexpr std::optional<Direction> ParseDirection(char letter) {
    switch (letter) {
        case 'R': return Direction::Right;
        case 'L': return Direction::Left;
        case 'U': return Direction::Up;
        case 'D': return Direction::Down;
        default: return std::nullopt;
    }
}

// "RRUL" for a list of moves; and back, nothing when a letter is not one of R, L, U, D.
inline std::string DirectionsText(const std::vector<Direction>& moves) {
    std::string text;
    for (Direction d : moves) text += DirectionLetter(d);
    return text;
}

inline std::optional<std::vector<Direction>> ParseDirections(std::string_view text) {
    std::vector<Direction> moves;
    for (char c : text) {
        const auto move = ParseDirection(c);
        if (!move) return std::nullopt;
        moves.push_back(*move);
    }
    return moves;
}

// What one move did: nothing met on its line, a turn against an adjacent wall, a slide, an adjacent
// rock pushed, or the move dropped (the piece was busy or the stage not in play).
enum class MoveResult { None, Blocked, Slide, Push, Ignored };

constexpr std::string_view MoveResultName(MoveResult result) {
    switch (result) {
        case MoveResult::None: return "none";
        case MoveResult::Blocked: return "blocked";
        case MoveResult::Slide: return "slide";
        case MoveResult::Push: return "push";
        case MoveResult::Ignored: return "ignored";
    }
    return "none";
}

}  // namespace quorvale
