#pragma once
// The templates the board is built from: piece, wall, coin, portal, floor and rock variants.
#include "platform/runtime/Template.h"

#include <vector>

namespace quorvale {

class PhysicsWorld;

struct BoardTemplates {
    static Template Piece();
    static Template Wall();
    static Template Coin();
    static Template Portal();
    static std::vector<Template> Floors();
    static std::vector<Template> Rocks();
    static Template DestroyTrigger();

    // Which layers touch: the piece touches floor and coins, falling blocks the destroy zone.
    static void ConfigureLayers(PhysicsWorld& world);
};

}  // namespace quorvale
