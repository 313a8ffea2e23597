#pragma once
// Casts for game code: each acts on the physics world of the current engine.
#include "platform/physics/LayerMask.h"
#include "platform/physics/RaycastHit.h"

#include <glm/vec3.hpp>

namespace quorvale {

class Physics {
public:
    // PhysicsWorld::LineCast on the current engine's world; false when there is none.
    static bool LineCast(const glm::vec3& start, const glm::vec3& end, RaycastHit& hit,
                         int layerMask = LayerMask::kDefaultRaycastLayers);
};

}  // namespace quorvale
