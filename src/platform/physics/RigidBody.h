#pragma once
// A body the physics step knows about. A kinematic body (the piece) is moved by game code and
// never by the physics; it only makes its object's colliders report contacts. A dynamic body
// (a falling block) integrates gravity, velocity and angular velocity into its object's transform
// every fixed step; it has no collision response and passes through everything.
#include "platform/runtime/Component.h"

#include <glm/vec3.hpp>

#include <cstddef>
#include <vector>

namespace quorvale {

class BoxCollider;
class PhysicsWorld;

class RigidBody : public Component {
public:
    // Joins the physics world of the current engine, if it has one.
    RigidBody();
    ~RigidBody() override;

    bool isKinematic = false;
    bool useGravity = true;
    // Must be positive.
    float mass = 1.0f;
    // World units per second.
    glm::vec3 velocity{0.0f};
    // World axis times radians per second.
    glm::vec3 angularVelocity{0.0f};

    // Both act over the next fixed step only, then are spent (force mode):
    // velocity += force / mass * dt; angularVelocity += I⁻¹ torque * dt, where I is the inertia of a
    // solid box of this mass with the world size of the object's first collider (a unit cube
    // when the object has none). Ignored by kinematic bodies.
    void AddForce(const glm::vec3& force) { _force += force; }
    void AddTorque(const glm::vec3& torque) { _torque += torque; }

private:
    friend class PhysicsWorld;
    // Semi-implicit Euler: velocities first, then the transform from the new velocities.
    void Integrate(float deltaTime, const glm::vec3& gravity);
    glm::vec3 ApplyInverseInertia(const glm::vec3& torque) const;
    void ClearPending();
    // The colliders on the same object, in component order.
    const std::vector<BoxCollider*>& Colliders() const;

    glm::vec3 _force{0.0f};
    glm::vec3 _torque{0.0f};
    PhysicsWorld* _world = nullptr;
    std::size_t _slot = 0;
    // Components are never removed from a live object, so the list holds while the count stays.
    mutable std::size_t _colliderScanCount = static_cast<std::size_t>(-1);
    mutable std::vector<BoxCollider*> _colliders;
};

}  // namespace quorvale
