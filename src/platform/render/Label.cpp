/*
 * Places a label at its object's world x and y, ignoring z.
 */
#include "platform/render/Label.h"

#include "platform/runtime/Transform.h"

namespace quorvale {

glm::vec2 Label::CanvasAnchor() const {
    const glm::vec3 world = GetTransform().Position();
    return glm::vec2(world.x, world.y) + position;
}

}  // namespace quorvale
