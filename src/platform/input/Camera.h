#pragma once
// A camera on a scene object: it looks along its forward axis, with its up axis as screen up.
// Converts between screen points (origin bottom-left, y up, in the input's screen units) and world
// points.
#include "platform/runtime/Behaviour.h"

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>
#include <glm/vec3.hpp>

namespace quorvale {

class Camera : public Behaviour {
public:
    bool orthographic = true;
    // Half the height of the view area in world units, for an orthographic camera.
    float orthographicSize = 8.0f;
    // The part of the screen the camera frames, as fractions of it from the bottom-left (x, y,
    // width, height): the camera's position shows at its centre and, for an orthographic camera,
    // orthographicSize is half its height. Around it the camera sees on at the same scale.
    glm::vec4 viewArea{0.0f, 0.0f, 1.0f, 1.0f};
    float fieldOfView = 60.0f;  // vertical, degrees, for a perspective camera
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;

    // The first enabled camera on an object tagged "MainCamera", or nullptr.
    static Camera* main();

    // A screen point (x, y) at distance z in front of the camera, in world coordinates.
    glm::vec3 ScreenToWorldPoint(const glm::vec3& screen) const;
    // Screen x, y of a world point, and its distance in front of the camera as z.
    glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;

    float Aspect() const;
    // World to view. The world's frame is left-handed, so the view mirrors it: triangles that face
    // the camera wind clockwise on screen.
    glm::mat4 ViewMatrix() const;
    glm::mat4 ProjectionMatrix() const;
};

}  // namespace quorvale
