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

namespace {

// The view area's centre in normalised device coordinates and the share of the screen's height
// it takes; a perspective camera frames the whole screen.
struct Framing {
    glm::vec2 centre{0.0f};
    float height = 1.0f;
};

Framing FramingOf(const Camera& camera) {
    if (!camera.orthographic) return {};
    const glm::vec4 area = camera.viewArea;
    const float height = area.w > 1e-3f ? area.w : 1.0f;
    return {{(area.x + area.z * 0.5f) * 2.0f - 1.0f, (area.y + area.w * 0.5f) * 2.0f - 1.0f}, height};
}

}  // namespace

glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3& screen) const {
    const Transform& t = GetTransform();
    const Framing framing = FramingOf(*this);
    const float nx = screen.x / static_cast<float>(Input::screenWidth()) * 2.0f - 1.0f - framing.centre.x;
    const float ny = screen.y / static_cast<float>(Input::screenHeight()) * 2.0f - 1.0f - framing.centre.y;
    const float halfHeight =
        (orthographic ? orthographicSize : screen.z * std::tan(glm::radians(fieldOfView) * 0.5f)) / framing.height;
    const float halfWidth = halfHeight * Aspect();
    return t.Position() + t.Right() * (nx * halfWidth) + t.Up() * (ny * halfHeight) + t.Forward() * screen.z;
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
    const Transform& t = GetTransform();
    const Framing framing = FramingOf(*this);
    const glm::vec3 offset = world - t.Position();
    const float depth = glm::dot(offset, t.Forward());
    const float halfHeight =
        (orthographic ? orthographicSize : depth * std::tan(glm::radians(fieldOfView) * 0.5f)) / framing.height;
    const float halfWidth = halfHeight * Aspect();
    const float nx = glm::dot(offset, t.Right()) / halfWidth + framing.centre.x;
    const float ny = glm::dot(offset, t.Up()) / halfHeight + framing.centre.y;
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
    if (orthographic) {
        // The whole screen at the view area's scale, shifted so the camera's position shows at the
        // area's centre.
        const Framing framing = FramingOf(*this);
        const float halfHeight = orthographicSize / framing.height, halfWidth = halfHeight * aspect;
        return glm::ortho((-1.0f - framing.centre.x) * halfWidth, (1.0f - framing.centre.x) * halfWidth,
                          (-1.0f - framing.centre.y) * halfHeight, (1.0f - framing.centre.y) * halfHeight,
                          nearClipPlane, farClipPlane);
    }
    return glm::perspective(glm::radians(fieldOfView), aspect, nearClipPlane, farClipPlane);
}

}  // namespace quorvale
