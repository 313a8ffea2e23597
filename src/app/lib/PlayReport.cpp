#include "app/lib/PlayReport.h"

#include "progress/UserData.h"
#include "puzzle/GameController.h"

#include <cmath>

namespace quorvale {

const char* PlayReport::ResultName(MoveResult result) {
    switch (result) {
        case MoveResult::Slide: return "slide";
        case MoveResult::Push: return "push";
        case MoveResult::Blocked: return "blocked";
        case MoveResult::None: return "none";
        case MoveResult::Ignored: return "ignored";
    }
    return "ignored";
}

void PlayReport::EndFrame() {
    GameController* game = FindAnyObjectOfType<GameController>();
    Player* player = game ? game->GetPlayer() : nullptr;
    if (!player || player == _joined) return;
    _joined = player;
    player->OnMoveHandled = [this](MoveResult result) { _moves.emplace_back(ResultName(result)); };
}

nlohmann::json PlayReport::Summary() const {
    nlohmann::json report;
    const GameController* game = FindAnyObjectOfType<GameController>();
    const bool hasBoard = game && game->Data() != nullptr;
    const bool decided = hasBoard && game->IsGameClear();
    const bool cleared = decided && game->CurrentCoin() == game->TargetCoin();
    report["outcome"] = !hasBoard ? "no-board" : cleared ? "cleared" : decided ? "lost" : "undecided";
    report["coins"] = game ? game->CurrentCoin() : 0;
    report["target"] = game ? game->TargetCoin() : 0;
    report["time"] = game ? std::round(static_cast<double>(game->Timer()) * 1000.0) / 1000.0 : 0.0;
    const Player* player = game ? game->GetPlayer() : nullptr;
    if (player) {
        const glm::vec3 at = player->GetTransform().localPosition;
        report["piece"] = {std::lround(at.x), std::lround(at.z)};
    } else {
        report["piece"] = nullptr;
    }
    nlohmann::json walls = nlohmann::json::array();
    if (game)
        for (const auto& [x, z] : game->WallsAdded()) walls.push_back({std::lround(x), std::lround(z)});
    report["walls_added"] = walls;
    report["rating"] = cleared ? nlohmann::json(UserData::Rating) : nlohmann::json(nullptr);
    report["moves"] = _moves;
    return report;
}

}  // namespace quorvale
