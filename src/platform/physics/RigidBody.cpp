/*
 * Turns the forces, torques and velocities of a body into changes of its object's transform.
 * Forces and torques add up between steps; Integrate turns them into velocity, clears them and
 * then moves and turns the object. The physics world drives this and also reads the object's
 * colliders from here to look for contacts.
 */
#include "platform/physics/RigidBody.h"

#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/runtime/SceneObject.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cassert>

namespace quorvale {

RigidBody::RigidBody() {
    // Without a world the body stays unregistered; a world built later takes it in if its object
    // is in one of the engine's scenes.
    if (PhysicsWorld* world = PhysicsWorld::Current()) world->Join(*this);
}

RigidBody::~RigidBody() {
    if (_world) _world->Leave(*this);
}

const std::vector<BoxCollider*>& RigidBody::Colliders() const {
    const auto& components = Object().Components();
    // The count starts at the largest size_t value, so the first call scans; later calls scan
    // again only when the number of components has changed.
    if (components.size() != _colliderScanCount) {
        _colliderScanCount = components.size();
        _colliders.clear();
        for (const auto& component : components)
            if (auto* collider = dynamic_cast<BoxCollider*>(component.get())) _colliders.push_back(collider);
    }
    return _colliders;
}

void RigidBody::ClearPending() {
    _force = glm::vec3(0.0f);
    _torque = glm::vec3(0.0f);
}

glm::vec3 RigidBody::ApplyInverseInertia(const glm::vec3& torque) const {
    // Principal moments of a solid box: m/12 (b² + c²) about each axis.
    glm::vec3 size{1.0f};
    // World axes and unit size stand in when the object has no collider.
    std::array<glm::vec3, 3> axes{glm::vec3(1, 0, 0), glm::vec3(0, 1, 0), glm::vec3(0, 0, 1)};
    if (const BoxCollider* collider = Object().GetComponent<BoxCollider>()) {
        const OrientedBox& box = collider->WorldBox();
        size = box.halfExtents * 2.0f;
        axes = box.axes;
    }
    const glm::vec3 squared = size * size;
    // For mass 12 and size (1, 2, 3) the factor is 1 and the moments are 4 + 9 = 13, 1 + 9 = 10
    // and 1 + 4 = 5.
    const glm::vec3 moments = mass / 12.0f * glm::vec3(squared.y + squared.z, squared.x + squared.z,
                                                       squared.x + squared.y);
    // A box flat on two axes has no moment about the third; it cannot be spun there.
    glm::vec3 result{0.0f};
    // The torque is split along the box's axes, each part is divided by its own moment, and the
    // sum is again a world vector.
    for (int i = 0; i < 3; ++i)
        if (moments[i] > 0.0f) result += axes[i] * (glm::dot(torque, axes[i]) / moments[i]);
    return result;
}

void RigidBody::Integrate(float deltaTime, const glm::vec3& gravity) {
    assert(mass > 0.0f);
    if (useGravity) velocity += gravity * deltaTime;
    velocity += _force / mass * deltaTime;
    if (_torque != glm::vec3(0.0f)) angularVelocity += ApplyInverseInertia(_torque) * deltaTime;
    ClearPending();

    Transform& transform = GetTransform();
    // A body at rest leaves its transform untouched.
    if (velocity != glm::vec3(0.0f)) transform.SetPosition(transform.Position() + velocity * deltaTime);
    const float speed = glm::length(angularVelocity);
    // The test also guards the division that makes the axis a unit vector.
    if (speed > 0.0f) {
        // An angular velocity of (0, 2, 0) over 0.02 seconds turns 0.04 radians about y. The turn
        // multiplies from the left because its axis is in world space; normalising stops rounding
        // errors from building up.
        const glm::quat turn = glm::angleAxis(speed * deltaTime, angularVelocity / speed);
        transform.SetRotation(glm::normalize(turn * transform.Rotation()));
    }
}

}  // namespace quorvale
