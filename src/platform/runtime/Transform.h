#pragma once
// Position, rotation and scale of a scene object relative to its parent.
#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <vector>

namespace quorvale {

class SceneObject;

// Told when the transform it watches, or one above it, changes: its place in the world may have
// moved. Watchers are told at once, inside the change, before the transforms further below have
// been marked: world values are for reading after the change.
class TransformWatcher {
public:
    virtual void TransformMoved() = 0;

protected:
    ~TransformWatcher() = default;
};

class Transform {
public:
    explicit Transform(SceneObject& owner) : _owner(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    SceneObject& Object() const { return _owner; }
    Transform* Parent() const { return _parent; }
    const std::vector<Transform*>& Children() const { return _children; }
    Transform* GetChild(std::size_t index) const { return index < _children.size() ? _children[index] : nullptr; }
    // Re-parents; with keepWorld the world position and rotation stay as they were.
    void SetParent(Transform* parent, bool keepWorld = true);

    const glm::vec3& LocalPosition() const { return _localPosition; }
    void SetLocalPosition(const glm::vec3& position) {
        _localPosition = position;
        Moved();
    }
    void SetLocalPositionX(float x) {
        _localPosition.x = x;
        Moved();
    }
    void SetLocalPositionY(float y) {
        _localPosition.y = y;
        Moved();
    }
    const glm::quat& LocalRotation() const { return _localRotation; }
    void SetLocalRotation(const glm::quat& rotation) {
        _localRotation = rotation;
        Moved();
    }
    const glm::vec3& LocalScale() const { return _localScale; }
    void SetLocalScale(const glm::vec3& scale) {
        _localScale = scale;
        Moved();
    }

    // A watcher hears of every change to this transform and to those above it, until removed.
    void AddWatcher(TransformWatcher& watcher);
    void RemoveWatcher(TransformWatcher& watcher);

    glm::vec3 Position() const;
    void SetPosition(const glm::vec3& world);
    glm::quat Rotation() const;
    void SetRotation(const glm::quat& world);
    // Euler angles in degrees (pitch x, yaw y, roll z), applied yaw, then pitch, then roll.
    glm::vec3 LocalEulerAngles() const;
    void SetLocalEulerAngles(const glm::vec3& degrees);

    glm::vec3 Right() const;
    glm::vec3 Up() const;
    glm::vec3 Forward() const;

    // Kept from one change to the next: computed again only after this transform or one above it
    // changed.
    const glm::mat4& LocalToWorld() const;
    glm::vec3 InverseTransformPoint(const glm::vec3& world) const;

    static glm::quat Euler(const glm::vec3& degrees);

private:
    friend class Engine;
    // Forgets parent and children without touching them or telling anyone: for objects freed
    // together, once no link leads out of the group.
    void DropLinks() {
        _parent = nullptr;
        _children.clear();
    }
    // Marks the world values of this transform and of every one below it stale, and tells their
    // watchers.
    void Moved();
    // Marks this transform and those above it as having watchers below.
    void MarkWatchedAbove();
    // The local values that put this transform at a world place and rotation under its parent.
    glm::vec3 LocalPositionFor(const glm::vec3& world) const;
    glm::quat LocalRotationFor(const glm::quat& world) const;

    // What a change writes and Moved() walks comes first, to share as few cache lines as it can.
    std::vector<Transform*> _children;
    // The first watcher is kept inline: most transforms have none or one.
    TransformWatcher* _watcher = nullptr;
    std::vector<TransformWatcher*> _moreWatchers;
    glm::vec3 _localPosition{0.0f};
    // Whether the cached world matrix and rotation (last below) are out of date. A transform with
    // a fresh one has every transform above it marked _freshBelow, and one that may have watchers
    // has every one above it marked _watchedBelow; Moved() goes down only where one is set.
    mutable bool _matrixStale = true;
    mutable bool _rotationStale = true;
    mutable bool _freshBelow = false;
    bool _watchedBelow = false;
    Transform* _parent = nullptr;
    glm::quat _localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 _localScale{1.0f};
    SceneObject& _owner;
    mutable glm::mat4 _localToWorld{1.0f};
    mutable glm::quat _rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace quorvale
