#pragma once
// Position, rotation and scale of a scene object relative to its parent.
#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <vector>

namespace quorvale {

class SceneObject;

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

    glm::vec3 localPosition{0.0f};
    glm::quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale{1.0f};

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

    glm::mat4 LocalToWorld() const;
    glm::vec3 InverseTransformPoint(const glm::vec3& world) const;

    static glm::quat Euler(const glm::vec3& degrees);

private:
    SceneObject& _owner;
    Transform* _parent = nullptr;
    std::vector<Transform*> _children;
};

}  // namespace quorvale
