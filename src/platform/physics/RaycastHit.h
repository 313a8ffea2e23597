#pragma once
// The result of a line cast: the first collider crossed, its object and tag, where and how far.
#include "platform/runtime/SceneObject.h"

#include <glm/vec3.hpp>

#include <string>

namespace quorvale {

class BoxCollider;

struct RaycastHit {
    BoxCollider* collider = nullptr;
    SceneObject* object = nullptr;
    // The object's tag at the time of the cast.
    std::string tag;
    // Where the segment enters the box, in world space.
    glm::vec3 point{0.0f};
    // From the cast's start to point.
    float distance = 0.0f;

    // A component (a behaviour, say) of the hit object, or nullptr.
    template <class T>
    T* GetComponent() const {
        return object ? object->GetComponent<T>() : nullptr;
    }
    Transform* GetTransform() const { return object ? &object->GetTransform() : nullptr; }
};

}  // namespace quorvale
