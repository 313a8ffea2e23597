#pragma once
// Follows the attempts played in a run: every move the piece handled and how the stage stood at
// the end, as the JSON that replays and scripted runs print. A run that reloads the board (retry,
// next stage) reports its last attempt whole, with the number of attempts.
#include "platform/runtime/Engine.h"
#include "puzzle/Player.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace quorvale {

class PlayReport : public EngineSystem {
public:
    // Joins the piece of each newly loaded board, so its moves are heard; a new board starts a new attempt.
    void EndFrame() override;

    // The moves of this attempt heard so far, each with its letter and result name (slide, push,
    // blocked, none, ignored).
    const nlohmann::json& Moves() const { return _moves; }
    // The board now: outcome (cleared, lost, undecided, no-board), coins, target, time, piece,
    // walls_added, rating, attempts, and the moves of the last attempt.
    nlohmann::json Summary() const;
    // How the game stands now, for scripted runs to check: the active scene, the panels on screen
    // (active children of the canvas whose centre is within the canvas), the current stage, the
    // stored switches and the analytics events logged so far.
    static nlohmann::json State();

private:
    Player* _joined = nullptr;
    int _attempts = 0;
    nlohmann::json _moves = nlohmann::json::array();
};

}  // namespace quorvale
