#pragma once
// The camera rig: a double tap while playing zooms between orthographic sizes 8 and 12, and the
// rig can follow a target smoothly.
#include "platform/runtime/Behaviour.h"

#include <glm/vec3.hpp>

namespace quorvale {

class Camera;

// One finger's tap as the gesture source reports it.
struct Finger {
    int tapCount = 1;
};

class CameraController : public Behaviour {
public:
    static constexpr float ZOOMED_IN_SIZE = 8.0f;
    static constexpr float ZOOMED_OUT_SIZE = 12.0f;
    static constexpr float ZOOM_TIME = 0.5f;
    static constexpr float FOLLOW_RATE = 0.05f;

    bool Follow = false;

    void SetTarget(SceneObject* target, const glm::vec3& offset);

    void Awake() override;
    void Update() override;
    void LateUpdate() override;

    void ZoomIn();
    void ZoomOut();

    bool IsZoomedOut() const { return _zoomOut; }
    bool IsZooming() const { return _zooming; }
    Camera* GetCamera() const { return _camera; }

private:
    void OnFingerTap(const Finger& finger);
    void ZoomTo(float size);

    Camera* _camera = nullptr;
    glm::vec3 _offset{0.0f};
    glm::vec3 _newPos{0.0f};
    Transform* _transform = nullptr;
    SceneObject* _target = nullptr;
    bool _zoomOut = false;
    bool _zooming = false;
};

}  // namespace quorvale
