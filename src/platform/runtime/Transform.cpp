#include "platform/runtime/Transform.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>

namespace quorvale {

void Transform::SetParent(Transform* parent, bool keepWorld) {
    if (parent == _parent) return;
    const glm::vec3 worldPosition = Position();
    const glm::quat worldRotation = Rotation();
    if (_parent) {
        auto& siblings = _parent->_children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    _parent = parent;
    if (_parent) _parent->_children.push_back(this);
    if (keepWorld) {
        // Set directly: the watchers hear of the new parent and place once, below.
        _localPosition = LocalPositionFor(worldPosition);
        _localRotation = LocalRotationFor(worldRotation);
    }
    Moved();
}

void Transform::RemoveWatcher(TransformWatcher& watcher) {
    _watchers.erase(std::remove(_watchers.begin(), _watchers.end(), &watcher), _watchers.end());
}

void Transform::Moved() {
    for (TransformWatcher* watcher : _watchers) watcher->TransformMoved();
    for (Transform* child : _children) child->Moved();
}

glm::mat4 Transform::LocalToWorld() const {
    glm::mat4 local = glm::translate(glm::mat4(1.0f), _localPosition) * glm::mat4_cast(_localRotation) *
                      glm::scale(glm::mat4(1.0f), _localScale);
    return _parent ? _parent->LocalToWorld() * local : local;
}

glm::vec3 Transform::Position() const {
    if (!_parent) return _localPosition;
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

glm::quat Transform::Rotation() const { return _parent ? _parent->Rotation() * _localRotation : _localRotation; }

void Transform::SetRotation(const glm::quat& world) { SetLocalRotation(LocalRotationFor(world)); }

glm::quat Transform::Euler(const glm::vec3& degrees) {
    const glm::vec3 r = glm::radians(degrees);
    return glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
           glm::angleAxis(r.z, glm::vec3(0, 0, 1));
}

glm::vec3 Transform::LocalEulerAngles() const {
    // Inverse of Euler(): yaw from the forward axis, pitch from its height, roll from the up axis.
    const glm::vec3 forward = _localRotation * glm::vec3(0, 0, 1);
    const glm::vec3 up = _localRotation * glm::vec3(0, 1, 0);
    const float pitch = glm::degrees(std::asin(std::clamp(-forward.y, -1.0f, 1.0f)));
    const float yaw = glm::degrees(std::atan2(forward.x, forward.z));
    const glm::quat yawPitch = Euler({pitch, yaw, 0});
    const glm::vec3 flatUp = glm::inverse(yawPitch) * up;
    const float roll = glm::degrees(std::atan2(-flatUp.x, flatUp.y));
    return {pitch, yaw, roll};
}

void Transform::SetLocalEulerAngles(const glm::vec3& degrees) { SetLocalRotation(Euler(degrees)); }

glm::vec3 Transform::Right() const { return Rotation() * glm::vec3(1, 0, 0); }
glm::vec3 Transform::Up() const { return Rotation() * glm::vec3(0, 1, 0); }
glm::vec3 Transform::Forward() const { return Rotation() * glm::vec3(0, 0, 1); }

}  // namespace quorvale
