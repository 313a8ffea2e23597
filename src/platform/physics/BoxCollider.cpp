#include "platform/physics/BoxCollider.h"

#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/runtime/SceneObject.h"

#include <glm/gtc/matrix_transform.hpp>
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
    if (_world && !_moveNoted) {
        _moveNoted = true;
        _movedAt = _world->_moved.size();
        _world->_moved.push_back(this);
    }
}

bool BoxCollider::ChainUnchanged() const {
    if (!_boxValid || _boxCenter != center || _boxSize != size || _chain.empty()) return false;
    // The chain starts at the object's own transform, which never changes; each link's parent
    // must still be the next link.
    for (std::size_t level = 0; level < _chain.size(); ++level) {
        const Link& link = _chain[level];
        const Transform* at = link.transform;
        const Transform* parent = level + 1 < _chain.size() ? _chain[level + 1].transform : nullptr;
        if (at->Parent() != parent || link.position != at->LocalPosition() || link.rotation != at->LocalRotation() ||
            link.scale != at->LocalScale())
            return false;
    }
    return true;
}

void BoxCollider::Rebuild() const {
    _chain.clear();
    for (const Transform* at = &GetTransform(); at; at = at->Parent())
        _chain.push_back({at, at->LocalPosition(), at->LocalRotation(), at->LocalScale()});

    glm::mat4 world(1.0f);
    glm::quat rotation(1.0f, 0.0f, 0.0f, 0.0f);
    for (auto link = _chain.rbegin(); link != _chain.rend(); ++link) {
        world = world * glm::translate(glm::mat4(1.0f), link->position) * glm::mat4_cast(link->rotation) *
                glm::scale(glm::mat4(1.0f), link->scale);
        rotation = rotation * link->rotation;
    }
    const glm::vec3 boxCenter = glm::vec3(world * glm::vec4(center, 1.0f));
    const std::array<glm::vec3, 3> columns{glm::vec3(world[0]) * std::abs(size.x),
                                           glm::vec3(world[1]) * std::abs(size.y),
                                           glm::vec3(world[2]) * std::abs(size.z)};
    const std::array<glm::vec3, 3> fallback{rotation * glm::vec3(1, 0, 0), rotation * glm::vec3(0, 1, 0),
                                            rotation * glm::vec3(0, 0, 1)};
    _box = OrientedBox::FromColumns(boxCenter, columns, fallback);
    _boxCenter = center;
    _boxSize = size;
    _boxValid = true;
}

const OrientedBox& BoxCollider::WorldBox() const {
    if (!ChainUnchanged()) Rebuild();
    return _box;
}

RigidBody* BoxCollider::AttachedRigidBody() const {
    const auto& components = Object().Components();
    if (components.size() != _bodyScanCount) {
        _bodyScanCount = components.size();
        _body = Object().GetComponent<RigidBody>();
    }
    return _body;
}

}  // namespace quorvale
