/*
 * Caches a collider's world box and tells the physics world when its transform moves. A move only
 * clears the cache and queues the collider; the box is rebuilt when WorldBox is next asked for and
 * finds it out of date.
 */
#include "platform/physics/BoxCollider.h"

#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/runtime/SceneObject.h"

#include <glm/mat4x4.hpp>

namespace quorvale {

namespace {
std::uint64_t g_nextCreationIndex = 0;
}

BoxCollider::BoxCollider() : _creationIndex(g_nextCreationIndex++) {
    if (PhysicsWorld* world = PhysicsWorld::Current()) world->Join(*this);
}

BoxCollider::~BoxCollider() {
    if (_world) _world->Leave(*this);
    // The object's transform outlives its components.
    if (_watching) GetTransform().RemoveWatcher(*this);
}

void BoxCollider::OnAttached() {
    GetTransform().AddWatcher(*this);
    _watching = true;
}

void BoxCollider::TransformMoved() {
    _boxValid = false;
    // Queued once however often the transform moves while the flag is up. The index is taken
    // before the push, so it is the place the entry gets.
    if (_world && !_moveNoted) {
        _moveNoted = true;
        _movedAt = _world->_moved.size();
        _world->_moved.push_back(this);
    }
}

void BoxCollider::Rebuild() const {
    const Transform& transform = GetTransform();
    const glm::mat4& world = transform.LocalToWorld();
    const glm::vec3 boxCenter = glm::vec3(world * glm::vec4(center, 1.0f));
    // The matrix columns carry the scale: a scale of 2 with a size of 3 gives length 6. A negative
    // size counts as positive.
    const std::array<glm::vec3, 3> columns{glm::vec3(world[0]) * std::abs(size.x),
                                           glm::vec3(world[1]) * std::abs(size.y),
                                           glm::vec3(world[2]) * std::abs(size.z)};
    _box = OrientedBox::FromColumns(boxCenter, columns, [&transform](int axis) {
        glm::vec3 unit(0.0f);
        unit[axis] = 1.0f;
        return transform.Rotation() * unit;
    });
    _boxCenter = center;
    _boxSize = size;
    _boxValid = true;
}

void BoxCollider::FloorBounds(float& lowX, float& lowZ, float& highX, float& highZ) const {
    const glm::mat4& world = GetTransform().LocalToWorld();
    const glm::vec3 boxCenter = glm::vec3(world * glm::vec4(center, 1.0f));
    glm::vec3 reach(0.0f);
    // Sums each edge's share on the world axes: a unit cube turned 45 degrees about y reaches
    // about 0.707 on x.
    for (int i = 0; i < 3; ++i) reach += glm::abs(glm::vec3(world[i]) * std::abs(size[i])) * 0.5f;
    lowX = boxCenter.x - reach.x;
    highX = boxCenter.x + reach.x;
    lowZ = boxCenter.z - reach.z;
    highZ = boxCenter.z + reach.z;
}

const OrientedBox& BoxCollider::WorldBox() const {
    if (!BoxCurrent()) Rebuild();
    return _box;
}

RigidBody* BoxCollider::AttachedRigidBody() const {
    const auto& components = Object().Components();
    // The initial count is the largest size_t, so the first call searches; a null result is cached
    // too.
    if (components.size() != _bodyScanCount) {
        _bodyScanCount = components.size();
        _body = Object().GetComponent<RigidBody>();
    }
    return _body;
}

}  // namespace quorvale
