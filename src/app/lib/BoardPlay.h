#pragma once
// Plays one board through the real "Game" scene and through the rule model, and reads both final
// boards in the same terms, so the two can be compared: what the differential fuzz target, the
// fault table and the property tests check.
#include "puzzle/model/StageModel.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quorvale {

// A board at the end of play, cells sorted.
struct PlayedBoard {
    std::string outcome;  // cleared, lost, undecided, hung (the model's only), no-board
    stages::Cell piece;
    // The piece stands on a whole cell (the game's piece may stop between cells on a clear).
    bool pieceOnGrid = true;
    std::vector<stages::Cell> wallsAdded;
    std::vector<stages::Cell> coinsLeft;
    std::vector<stages::Cell> rocksLeft;
    friend bool operator==(const PlayedBoard&, const PlayedBoard&) = default;
};

std::string Describe(const PlayedBoard& board);

struct BoardPlayRequest {
    std::string stageJson;
    std::string moves;  // R, L, U, D
    // Frames waited, once the piece would take a move, before it is sent (one per move, missing
    // ones are 0): how the frame phase of each move is varied.
    std::vector<int> gaps;
    // Send each move as soon as the piece takes one, even while a pushed rock still slides.
    bool eager = false;
    // A writable folder the stage file is put in while the board plays.
    std::filesystem::path scratch;
};

// The game's final board. The stage plays as stage 2 on an in-memory progress store.
PlayedBoard PlayInGame(const BoardPlayRequest& request);

// The model's final board for the same moves; nothing when the model cannot hold the stage.
std::optional<PlayedBoard> PlayInModel(const stages::StageModel& model, const std::string& moves);

// What the two disagree on, in words; empty when they agree. A clear is compared by its outcome
// and coins only, since the game stops the piece where the last coin is touched.
std::vector<std::string> CompareBoards(const PlayedBoard& model, const PlayedBoard& game);

}  // namespace quorvale
