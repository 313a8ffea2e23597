/*
 * Turns double taps into a timed change of the camera's orthographic size and, while Follow is on,
 * draws the rig toward its target. Update hands each tap count to OnFingerTap, which ignores
 * further taps until the tween ends. LateUpdate does the following, independently of the zoom.
 */
#include "screens/CameraController.h"

#include "platform/input/Camera.h"
#include "platform/input/Input.h"
#include "platform/runtime/Engine.h"
#include "puzzle/GameController.h"

#include <glm/common.hpp>

namespace quorvale {

void CameraController::SetTarget(SceneObject* target, const glm::vec3& offset) {
    _target = target;
    _offset = offset;
}

void CameraController::Awake() {
    _camera = Object().GetComponentInChildren<Camera>();
    _transform = &GetTransform();
}

// The gesture source's taps reach the tap handler here, once per frame.
void CameraController::Update() {
    for (int taps : Input::taps()) OnFingerTap(Finger{taps});
}

void CameraController::OnFingerTap(const Finger& finger) {
    const GameController* game = GameController::Instance();
    // A double tap during a running zoom is dropped, so taps cannot start a second tween on the
    // same size.
    if (finger.tapCount != 2 || _zooming || !game || !game->IsPlaying()) return;
    _zooming = true;
    if (_zoomOut)
        ZoomIn();
    else
        ZoomOut();
    _zoomOut = !_zoomOut;
}

void CameraController::ZoomIn() { ZoomTo(ZOOMED_IN_SIZE); }
void CameraController::ZoomOut() { ZoomTo(ZOOMED_OUT_SIZE); }

void CameraController::ZoomTo(float size) {
    if (!_camera) return;
    Camera* camera = _camera;
    Engine::Current()
        ->Tweens()
        .TweenFloat(
            camera, [camera] { return camera->orthographicSize; }, [camera](float s) { camera->orthographicSize = s; },
            size, ZOOM_TIME)
        .OnComplete([this] { _zooming = false; });
}

void CameraController::LateUpdate() {
    if (!Follow || !_target || _target->IsDestroyed()) return;
    _newPos = _target->GetTransform().Position() + _offset;
    // Each frame covers 5% of the remaining gap: 10 units become 9.5, then 9.025.
    _transform->SetPosition(glm::mix(_transform->Position(), _newPos, FOLLOW_RATE));
}

}  // namespace quorvale
