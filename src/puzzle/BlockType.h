#pragma once
// Kinds of cells and tiles; stored in stage files as their integer values.
#include <cstdint>

namespace quorvale {

enum BlockType : std::int32_t {
    Tile_Start = 0,
    Tile_End = 1,
    Tile_Wall = 2,
    Tile_Coin = 3,
    Tile_Portal = 4,
    Tile_1 = 5,
    Tile_2 = 6,
    Tile_3 = 7,
    Tile_4 = 8,
    Tile_5 = 9,
    Tile_6 = 10,
    Tile_7 = 11,
    Tile_8 = 12,
    Tile_9 = 13,
    Tile_10 = 14,
    Tile_11 = 15,
    Tile_12 = 16,
    Tile_13 = 17,
    Tile_14 = 18,
    Tile_15 = 19,
};

// The smallest and largest value of BlockType; the values in between have no gaps.
inline constexpr std::int32_t BLOCK_TYPE_FIRST = Tile_Start;
inline constexpr std::int32_t BLOCK_TYPE_LAST = Tile_15;

}  // namespace quorvale
