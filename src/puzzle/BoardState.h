#pragma once
// The board in play read into the rule model's terms, from the game's own objects: the piece's
// cell, the walls left where floor fell, the coins still to take and the rocks not yet pushed.
#include "puzzle/model/StageModel.h"

#include <optional>

namespace quorvale {

class GameController;

// Nothing while the board is not settled (play not open or decided, the piece or a rock on its way).
std::optional<stages::LiveBoard> ReadLiveBoard(const GameController& game);

// The board as it stands, settled or not: the piece's nearest cell, the walls added, the coins not
// yet touched and the rocks not yet pushed.
stages::LiveBoard ReadBoard(const GameController& game);

}  // namespace quorvale
