#pragma once
// Follows the attempts played in a run: every move the piece handled and how the stage stood at
// the end, as the JSON that replays and scripted runs print.
#include "platform/runtime/Engine.h"
#include "puzzle/Player.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace quorvale {

class PlayReport : public EngineSystem {
public:
    // Joins the piece of each newly loaded board, so its moves are heard.
    void EndFrame() override;

    // The result names of the moves heard so far: slide, push, blocked, none, ignored.
    const std::vector<std::string>& Moves() const { return _moves; }
    // The board now: outcome (cleared, lost, undecided, no-board), coins, target, time, piece,
    // walls_added, rating, and the moves.
    nlohmann::json Summary() const;

    static const char* ResultName(MoveResult result);

private:
    Player* _joined = nullptr;
    std::vector<std::string> _moves;
};

}  // namespace quorvale
