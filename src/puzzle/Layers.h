#pragma once
// The collision layers of the board and the masks the game casts with.
namespace quorvale {

struct Layers {
    static constexpr int Default = 0;
    // Falling blocks: unseen by every cast, touched only by the destroy trigger.
    static constexpr int Debris = 2;
    static constexpr int Player = 8;
    static constexpr int Wall = 9;
    static constexpr int Rock = 10;
    static constexpr int Portal = 11;
    static constexpr int Floor = 12;
    static constexpr int Coin = 13;
    static constexpr int Trigger = 14;

    // What the piece's slide and dead-end casts meet.
    static constexpr int PlayerMask = (1 << Wall) | (1 << Rock) | (1 << Portal);
    // What a pushed rock's cast meets.
    static constexpr int RockMask = 1 << Wall;
};

}  // namespace quorvale
