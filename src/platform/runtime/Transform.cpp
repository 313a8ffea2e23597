/*
 * Keeps local position, rotation and scale as the source of truth and derives world values from
 * them on demand. A change marks the cached values stale and tells watchers through Moved(), while
 * the next read climbs the parents and rebuilds only what is stale. Reads leave a mark on the
 * parent, so that a later change knows whether it must go down to the children.
 */
#include "platform/runtime/Transform.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>

namespace quorvale {

void Transform::SetParent(Transform* parent, bool keepWorld) {
    if (parent == _parent) return;
    // World values are read while the old parent is still linked; after the switch they would come
    // out relative to the new one.
    const glm::vec3 worldPosition = Position();
    const glm::quat worldRotation = Rotation();
    if (_parent) {
        auto& siblings = _parent->_children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    _parent = parent;
    if (_parent) {
        _parent->_children.push_back(this);
        // A subtree that already has watchers must mark its new ancestors, or their changes would
        // stop short of it.
        if (_watcher || _watchedBelow) _parent->MarkWatchedAbove();
    }
    if (keepWorld) {
        // Set directly: the watchers hear of the new parent and place once, below.
        _localPosition = LocalPositionFor(worldPosition);
        // Under an unrotated, unscaled parent at (10,0,0), world (12,0,0) becomes local (2,0,0).
        // Local scale is not adjusted, so world size can change.
        _localRotation = LocalRotationFor(worldRotation);
    }
    Moved();
}

void Transform::AddWatcher(TransformWatcher& watcher) {
    if (_watcher)
        _moreWatchers.push_back(&watcher);
    else
        _watcher = &watcher;
    if (_parent) _parent->MarkWatchedAbove();
}

// Removes every registration of the watcher, even if it was added twice.
void Transform::RemoveWatcher(TransformWatcher& watcher) {
    std::erase(_moreWatchers, &watcher);
    if (_watcher != &watcher) return;
    _watcher = nullptr;
    if (!_moreWatchers.empty()) {
        // Moved() looks at the extra watchers only when the inline slot is filled, so one of them
        // is promoted to fill it.
        _watcher = _moreWatchers.front();
        _moreWatchers.erase(_moreWatchers.begin());
    }
}

void Transform::MarkWatchedAbove() {
    // Marks are never taken back, so one already set has its ancestors set too.
    for (Transform* at = this; at && !at->_watchedBelow; at = at->_parent) at->_watchedBelow = true;
}

void Transform::Moved() {
    _matrixStale = true;
    _rotationStale = true;
    if (_watcher) {
        _watcher->TransformMoved();
        for (TransformWatcher* watcher : _moreWatchers) watcher->TransformMoved();
    }
    // Below, only transforms holding fresh values or watchers need to hear of it.
    if (!_freshBelow && !_watchedBelow) return;
    // Cleared because the walk leaves everything below stale; the next world read from a child
    // sets it again. Repeated moves without reads in between therefore skip unwatched children.
    _freshBelow = false;
    for (Transform* child : _children) child->Moved();
}

const glm::mat4& Transform::LocalToWorld() const {
    if (_matrixStale) {
        // translate * rotate * scale, written out: the rotation's columns scaled, then the place.
        const glm::mat3 rotation = glm::mat3_cast(_localRotation);
        const glm::mat4 local(glm::vec4(rotation[0] * _localScale.x, 0.0f), glm::vec4(rotation[1] * _localScale.y, 0.0f),
                              glm::vec4(rotation[2] * _localScale.z, 0.0f), glm::vec4(_localPosition, 1.0f));
        if (_parent) {
            _localToWorld = _parent->LocalToWorld() * local;
            // Without this mark, a later move of the parent would skip this transform and leave
            // its matrix outdated.
            _parent->_freshBelow = true;
        } else {
            _localToWorld = local;
        }
        _matrixStale = false;
    }
    return _localToWorld;
}

glm::vec3 Transform::Position() const {
    if (!_parent) return _localPosition;
    // Uses the parent's matrix and leaves this transform's own cache untouched.
    return glm::vec3(_parent->LocalToWorld() * glm::vec4(_localPosition, 1.0f));
}

glm::vec3 Transform::LocalPositionFor(const glm::vec3& world) const {
    return _parent ? _parent->InverseTransformPoint(world) : world;
}

glm::quat Transform::LocalRotationFor(const glm::quat& world) const {
    return _parent ? glm::inverse(_parent->Rotation()) * world : world;
}

void Transform::SetPosition(const glm::vec3& world) { SetLocalPosition(LocalPositionFor(world)); }

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& world) const {
    return glm::vec3(glm::inverse(LocalToWorld()) * glm::vec4(world, 1.0f));
}

glm::quat Transform::Rotation() const {
    if (_rotationStale) {
        if (_parent) {
            // Built from rotations alone, so scale in the parents has no influence on it.
            _rotation = _parent->Rotation() * _localRotation;
            _parent->_freshBelow = true;
        } else {
            _rotation = _localRotation;
        }
        _rotationStale = false;
    }
    return _rotation;
}

void Transform::SetRotation(const glm::quat& world) { SetLocalRotation(LocalRotationFor(world)); }

glm::quat Transform::Euler(const glm::vec3& degrees) {
    const glm::vec3 r = glm::radians(degrees);
    // The rightmost factor acts first on a vector: roll, then pitch, then yaw, each about a fixed
    // axis.
    return glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
           glm::angleAxis(r.z, glm::vec3(0, 0, 1));
}

glm::vec3 Transform::LocalEulerAngles() const {
    // Inverse of Euler(): yaw from the forward axis, pitch from its height, roll from the up axis.
    const glm::vec3 forward = _localRotation * glm::vec3(0, 0, 1);
    const glm::vec3 up = _localRotation * glm::vec3(0, 1, 0);
    // Pitch 30 tips forward.y to -0.5, and asin(0.5) gives 30 back. The clamp keeps rounding just
    // past 1 from producing NaN.
    const float pitch = glm::degrees(std::asin(std::clamp(-forward.y, -1.0f, 1.0f)));
    const float yaw = glm::degrees(std::atan2(forward.x, forward.z));
    const glm::quat yawPitch = Euler({pitch, yaw, 0});
    const glm::vec3 flatUp = glm::inverse(yawPitch) * up;
    // With yaw and pitch undone, only roll still tilts the up axis: roll 90 leaves (-1,0,0), and
    // atan2(1,0) is 90.
    const float roll = glm::degrees(std::atan2(-flatUp.x, flatUp.y));
    return {pitch, yaw, roll};
}

void Transform::SetLocalEulerAngles(const glm::vec3& degrees) { SetLocalRotation(Euler(degrees)); }

glm::vec3 Transform::Right() const { return Rotation() * glm::vec3(1, 0, 0); }
glm::vec3 Transform::Up() const { return Rotation() * glm::vec3(0, 1, 0); }
glm::vec3 Transform::Forward() const { return Rotation() * glm::vec3(0, 0, 1); }

}  // namespace quorvale
