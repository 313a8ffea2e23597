/*
 * Forwards a line cast to the current physics world; without one, the hit is reset and nothing is
 * hit.
 */
#include "platform/physics/Physics.h"

#include "platform/physics/PhysicsWorld.h"

namespace quorvale {

bool Physics::LineCast(const glm::vec3& start, const glm::vec3& end, RaycastHit& hit, int layerMask) {
    if (const PhysicsWorld* world = PhysicsWorld::Current()) return world->LineCast(start, end, hit, layerMask);
    hit = RaycastHit{};
    return false;
}

}  // namespace quorvale
