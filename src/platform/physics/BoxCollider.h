#pragma once
// A box attached to a scene object: centre and size in the object's own space, placed in the world
// by the object's transform (position, rotation, scale of it and its parents). Layer and tag come
// from the object. A collider switched off is neither cast at nor touched.
#include "platform/physics/OrientedBox.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Transform.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <cstddef>
#include <cstdint>

namespace quorvale {

class PhysicsWorld;
class RigidBody;
class Transform;

class BoxCollider : public Component, private TransformWatcher {
public:
    // Joins the physics world of the current engine, if it has one.
    BoxCollider();
    ~BoxCollider() override;

    glm::vec3 center{0.0f};
    glm::vec3 size{1.0f};

    void SetEnabled(bool enabled) { _enabled = enabled; }
    bool IsEnabled() const { return _enabled; }

    // Rises with every collider made; an earlier collider wins a tie between casts' hits.
    std::uint64_t CreationIndex() const { return _creationIndex; }

    // The box in world space as the transforms stand now; recomputed only when they changed.
    const OrientedBox& WorldBox() const;

    // The rigid body on the same object, or nullptr.
    RigidBody* AttachedRigidBody() const;

private:
    friend class PhysicsWorld;

    // Watches its own transform (and so every one above it): the world then looks at where the
    // box went at its next refresh, instead of looking at every box's transforms.
    void OnAttached() override;
    void TransformMoved() override;

    // Whether the box was built from the transforms and the centre and size as they stand now.
    bool BoxCurrent() const { return _boxValid && _boxCenter == center && _boxSize == size; }
    // The box's world bounds on x and z worked out from its transform without building the box:
    // the same sums as the box's, but without its snapping, so within rounding of its bounds.
    void FloorBounds(float& lowX, float& lowZ, float& highX, float& highZ) const;
    void Rebuild() const;

    bool _enabled = true;
    std::uint64_t _creationIndex;
    PhysicsWorld* _world = nullptr;
    std::size_t _slot = 0;
    // The grid cells (x, z, inclusive) the world filed the box under, and when it last looked.
    bool _indexed = false;
    bool _large = false;
    int _cellLowX = 0, _cellLowZ = 0, _cellHighX = -1, _cellHighZ = -1;
    std::uint32_t _stamp = 0;
    // Waiting in the world's list of moved boxes (at that place); watching its transform.
    bool _moveNoted = false;
    std::size_t _movedAt = 0;
    bool _watching = false;

    // Cleared whenever the transform moves; centre and size change without notice, so the box
    // keeps the ones it was built from.
    mutable bool _boxValid = false;
    mutable glm::vec3 _boxCenter{0.0f};
    mutable glm::vec3 _boxSize{0.0f};
    mutable OrientedBox _box;

    // Components are never removed from a live object, so the answer holds while the count stays.
    mutable std::size_t _bodyScanCount = static_cast<std::size_t>(-1);
    mutable RigidBody* _body = nullptr;
};

}  // namespace quorvale
