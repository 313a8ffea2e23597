/*
 * Builds a LiveBoard snapshot from the player, the controller's added walls and the engine's live
 * behaviours. ReadLiveBoard is the guarded way in: it checks that play is open and nothing is
 * moving, then hands over to ReadBoard, which reads whatever is there.
 */
#include "puzzle/BoardState.h"

#include "platform/physics/BoxCollider.h"
#include "platform/runtime/Engine.h"
#include "puzzle/Coin.h"
#include "puzzle/GameController.h"
#include "puzzle/Player.h"
#include "puzzle/Tags.h"
#include "puzzle/Tile.h"

#include <cmath>

namespace quorvale {

namespace {
// Rounds to the nearest cell, since positions are floats: 2.9996 is cell 3, where a plain cast
// would give 2.
stages::Cell CellOf(float x, float z) {
    return {static_cast<int>(std::lround(x)), static_cast<int>(std::lround(z))};
}
}  // namespace

std::optional<stages::LiveBoard> ReadLiveBoard(const GameController& game) {
    const Player* player = game.GetPlayer();
    if (!player || !game.IsPlaying() || game.State() != GameController::StageState::Playing) return std::nullopt;
    if (player->IsMoving() || player->IsMovingRock()) return std::nullopt;
    // Without an engine ReadBoard returns a default board, which a caller could not tell from a
    // real one.
    if (!Engine::Current()) return std::nullopt;
    return ReadBoard(game);
}

stages::LiveBoard ReadBoard(const GameController& game) {
    stages::LiveBoard board;
    Engine* engine = Engine::Current();
    if (!engine) return board;
    if (const Player* player = game.GetPlayer()) {
        const glm::vec3 piece = player->GetTransform().LocalPosition();
        board.piece = CellOf(piece.x, piece.z);
    }
    for (const auto& [x, z] : game.WallsAdded()) board.wallsAdded.push_back(CellOf(x, z));
    engine->VisitLiveBehaviours([&board](Behaviour& behaviour) {
        if (auto* coin = dynamic_cast<Coin*>(&behaviour)) {
            // A taken coin turns its collider off at once and its object off a moment later.
            const auto* collider = coin->Object().GetComponent<BoxCollider>();
            // The collider, not the object, tells whether a coin is taken; a coin without a
            // collider counts as left.
            if (!collider || collider->IsEnabled()) {
                const glm::vec3 at = coin->GetTransform().LocalPosition();
                board.coinsLeft.push_back(CellOf(at.x, at.z));
            }
        } else if (auto* tile = dynamic_cast<Tile*>(&behaviour)) {
            // Other tiles are Tile behaviours too, so the tag picks out the rocks.
            if (tile->Object().tag == Tags::Rock && !tile->IsPushed()) {
                const glm::vec3 at = tile->GetTransform().LocalPosition();
                board.rocksLeft.push_back(CellOf(at.x, at.z));
            }
        }
        return true;
    });
    return board;
}

}  // namespace quorvale
