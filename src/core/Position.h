#pragma once
// Board positions: x and z name a cell on the unit grid, y is height.
#include <glm/vec3.hpp>

namespace quorvale {

using Position = glm::vec3;

// True when a and b name the same cell: exact equality of x and z; the height y takes no part.
inline bool SameCell(const Position& a, const Position& b) { return a.x == b.x && a.z == b.z; }

}  // namespace quorvale
