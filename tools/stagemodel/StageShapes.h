#pragma once
// Small random boards of the shapes the stage generator never makes, for the property tests and
// the fuzz corpus: portals beside each other or beside the start, links that are not pairs (a
// chain, one portal leading to itself), the start on a portal, portals with and without floor,
// rocks among them. Every board passes the checker; nothing says it can be cleared.
#include "puzzle/StageDataObject.h"

#include <cstdint>

namespace quorvale::stages {

enum class PortalShape : std::uint8_t {
    Pairs,        // 1-2, 3-4, as the shipped stages have them
    Chain,        // 1 to 2, 2 to 3, 3 to 2: links that are not pairs
    SelfLink,     // a portal leading to itself
    StartOnPortal,
    Adjacent,     // a linked pair on neighbouring cells
};
inline constexpr int PORTAL_SHAPE_COUNT = 5;

// The same seed and shape always give the same board.
StageDataObject ShapedBoard(std::uint32_t seed, PortalShape shape);

}  // namespace quorvale::stages
