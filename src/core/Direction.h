#pragma once
// The codes of the four moves, as the piece hands them to a pushed rock.
namespace quorvale {

enum class Direction : int { Left = 0, Right = 1, Up = 2, Down = 3 };

}  // namespace quorvale
