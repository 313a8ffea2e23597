/*
 * Places a widget's box by its object's world position, tests points against it and tells whether
 * it shows.
 */
#include "platform/ui/Widget.h"

#include "platform/runtime/SceneObject.h"
#include "platform/runtime/Transform.h"

#include <cmath>

namespace quorvale {

glm::vec2 Widget::CanvasCentre() const {
    const glm::vec3 world = GetTransform().Position();
    return glm::vec2(world.x, world.y) + position;
}

bool Widget::Contains(const glm::vec2& canvas) const {
    const glm::vec2 offset = canvas - CanvasCentre();
    // With size.x 100, offsets from -50 to 50 pass; a negative size contains nothing.
    return std::abs(offset.x) <= size.x * 0.5f && std::abs(offset.y) <= size.y * 0.5f;
}

bool Widget::IsShown() const {
    return visible && tint.a > 0.0f && !IsDestroyed() && Object().ActiveInHierarchy();
}

}  // namespace quorvale
