#pragma once
// The numbers of the rules that the game plays by and the stage tools model: one table, so the
// rule model can never drift from the game.
namespace quorvale {

struct Rules {
    // Seconds per board unit of a slide (the piece's default speed; linear).
    static constexpr float SLIDE_SECONDS_PER_UNIT = 0.2f;
    // From the end of a slide on an ordinary cell to the end of the move.
    static constexpr float MOVE_END_DELAY = 0.1f;
    // A portal transfer: the piece shrinks away, appears on the exit cell and grows back.
    static constexpr float PORTAL_SHRINK_TIME = 0.1f;
    static constexpr float PORTAL_GROW_TIME = 0.25f;
    // From a rock contact to the piece settling ("Idle").
    static constexpr float ROCK_SETTLE_DELAY = 0.2f;
    // Downward speed of a pushed rock when it drops off the board.
    static constexpr float ROCK_DROP_SPEED = 2.5f;
    // From the end of a move that boxes the piece in to the stage being lost.
    static constexpr float LOSE_DELAY = 0.5f;
    // From the clear or the loss to the piece's finishing turn, its yaw and the time of a turn.
    static constexpr float FINISH_DELAY = 0.075f;
    static constexpr float FINISH_YAW = -135.0f;
    static constexpr float TURN_DURATION = 0.25f;
    // How far the piece's and a pushed rock's line casts reach at the least; larger boards cast
    // further (GameController::CastLength).
    static constexpr float CAST_LENGTH = 100.0f;
    // The piece's body and a coin's collider, as wide as they touch: the piece meets a coin when
    // their centres are half of each apart.
    static constexpr float PIECE_SIZE = 0.8f;
    static constexpr float COIN_SIZE = 0.5f;
    static constexpr float COIN_CONTACT_DISTANCE = (PIECE_SIZE + COIN_SIZE) / 2.0f;
};

}  // namespace quorvale
