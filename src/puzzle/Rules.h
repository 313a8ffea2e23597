#pragma once
// The numbers of the rules that the game plays by and the stage tools model: one table, so the
// rule model can never drift from the game. Kept in double for the model's sums; the game takes
// them as floats.
namespace quorvale {

struct Rules {
    // Seconds per board unit of a slide (the piece's default speed; linear).
    static constexpr double SLIDE_SECONDS_PER_UNIT = 0.2;
    // From the end of a slide on an ordinary cell to the end of the move.
    static constexpr double MOVE_END_DELAY = 0.1;
    // A portal transfer: the piece shrinks away, appears on the exit cell and grows back.
    static constexpr double PORTAL_SHRINK_TIME = 0.1;
    static constexpr double PORTAL_GROW_TIME = 0.25;
    static constexpr double PORTAL_TRANSFER_TIME = PORTAL_SHRINK_TIME + PORTAL_GROW_TIME;
    // From a rock contact to the piece settling ("Idle").
    static constexpr double ROCK_SETTLE_DELAY = 0.2;
    // Downward speed of a pushed rock when it drops off the board.
    static constexpr double ROCK_DROP_SPEED = 2.5;
    // From the end of a move that boxes the piece in to the stage being lost.
    static constexpr double LOSE_DELAY = 0.5;
    // From the clear or the loss to the piece's finishing turn, its yaw and the time of a turn.
    static constexpr double FINISH_DELAY = 0.075;
    static constexpr double FINISH_YAW = -135.0;
    static constexpr double TURN_DURATION = 0.25;
    // How far the piece's and a pushed rock's line casts reach at the least; larger boards cast
    // further (GameController::CastLength).
    static constexpr double CAST_LENGTH = 100.0;
    // The piece's body and a coin's collider, as wide as they touch: the piece meets a coin when
    // their centres are half of each apart.
    static constexpr double PIECE_SIZE = 0.8;
    static constexpr double COIN_SIZE = 0.5;
    static constexpr double COIN_CONTACT_DISTANCE = (PIECE_SIZE + COIN_SIZE) / 2.0;
    // A pushed rock's slide, per unit of distance (the game's BOX_SLIDE_DURATION).
    static constexpr double ROCK_SECONDS_PER_UNIT = 0.25;
    // Stages after LONGER_LIMITS_AFTER get this many seconds more on every star limit.
    static constexpr int LONGER_LIMITS_AFTER = 50;
    static constexpr int LONGER_LIMITS_SECONDS = 5;
    static constexpr int StarLimitExtra(int stage) { return stage > LONGER_LIMITS_AFTER ? LONGER_LIMITS_SECONDS : 0; }
};

}  // namespace quorvale
