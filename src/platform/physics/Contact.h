#pragma once
// What a behaviour is told when another body begins or stops touching its object.
#include <string>

namespace quorvale {

class BoxCollider;
class SceneObject;

struct Contact {
    SceneObject* other = nullptr;
    BoxCollider* otherCollider = nullptr;
    BoxCollider* ownCollider = nullptr;
    // The other object's tag when the event was sent.
    std::string otherTag;
};

}  // namespace quorvale
