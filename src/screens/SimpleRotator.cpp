/*
 * Adds a small turn to the object's rotation every frame.
 */
#include "screens/SimpleRotator.h"

#include "platform/runtime/Engine.h"

#include <glm/gtc/quaternion.hpp>

namespace quorvale {

void SimpleRotator::Update() {
    Transform& transform = GetTransform();
    const glm::quat spin = glm::angleAxis(glm::radians(speed * Time::decorationDeltaTime()), glm::vec3(0, 1, 0));
    // Multiplying from the left keeps the axis the world's, however the object is tilted.
    transform.SetRotation(spin * transform.Rotation());
}

}  // namespace quorvale
