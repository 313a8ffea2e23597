#include "platform/input/Camera.h"

#include "platform/input/Input.h"
#include "platform/runtime/Engine.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

namespace quorvale {

Camera* Camera::main() {
    Engine* engine = Engine::Current();
    if (!engine) return nullptr;
    Camera* found = nullptr;
    engine->VisitLiveBehaviours([&](Behaviour& behaviour) {
        auto* camera = dynamic_cast<Camera*>(&behaviour);
        if (camera && camera->IsEnabled() && camera->Object().tag == "MainCamera") found = camera;
        return found == nullptr;
    });
    return found;
}

float Camera::Aspect() const {
    return static_cast<float>(Input::screenWidth()) / static_cast<float>(Input::screenHeight());
}

glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3& screen) const {
    const Transform& t = GetTransform();
    const float nx = screen.x / static_cast<float>(Input::screenWidth()) * 2.0f - 1.0f;
    const float ny = screen.y / static_cast<float>(Input::screenHeight()) * 2.0f - 1.0f;
    const float halfHeight =
        orthographic ? orthographicSize : screen.z * std::tan(glm::radians(fieldOfView) * 0.5f);
    const float halfWidth = halfHeight * Aspect();
    return t.Position() + t.Right() * (nx * halfWidth) + t.Up() * (ny * halfHeight) + t.Forward() * screen.z;
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
    const Transform& t = GetTransform();
    const glm::vec3 offset = world - t.Position();
    const float depth = glm::dot(offset, t.Forward());
    const float halfHeight = orthographic ? orthographicSize : depth * std::tan(glm::radians(fieldOfView) * 0.5f);
    const float halfWidth = halfHeight * Aspect();
    const float nx = glm::dot(offset, t.Right()) / halfWidth;
    const float ny = glm::dot(offset, t.Up()) / halfHeight;
    return {(nx + 1.0f) * 0.5f * static_cast<float>(Input::screenWidth()),
            (ny + 1.0f) * 0.5f * static_cast<float>(Input::screenHeight()), depth};
}

glm::mat4 Camera::ViewMatrix() const {
    // The world's frame is left-handed (seen from above, +x is right and +z is up, as for the
    // phone engine), so the right-handed view is mirrored in x to keep screen right on +x.
    const Transform& t = GetTransform();
    return glm::scale(glm::mat4(1.0f), glm::vec3(-1.0f, 1.0f, 1.0f)) *
           glm::lookAt(t.Position(), t.Position() + t.Forward(), t.Up());
}

glm::mat4 Camera::ProjectionMatrix() const {
    const float aspect = Aspect();
    if (orthographic)
        return glm::ortho(-orthographicSize * aspect, orthographicSize * aspect, -orthographicSize, orthographicSize,
                          nearClipPlane, farClipPlane);
    return glm::perspective(glm::radians(fieldOfView), aspect, nearClipPlane, farClipPlane);
}

}  // namespace quorvale
