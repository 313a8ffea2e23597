#pragma once
// The tags of the board's objects, by which the rules tell what a cast or a contact met.
namespace quorvale {

struct Tags {
    static constexpr const char* Player = "Player";
    static constexpr const char* Wall = "Wall";
    static constexpr const char* Rock = "Rock";
    static constexpr const char* Portal = "Portal";
    static constexpr const char* TileFloor = "TileFloor";
    static constexpr const char* DestroyTrigger = "DestroyTrigger";
};

}  // namespace quorvale
