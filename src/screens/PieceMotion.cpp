/*
 * Poses the object's first child from the animator's state name and the time spent in that state.
 * Offset, scale and tilt start neutral every frame and each branch changes what it needs, so
 * nothing of the previous state's pose lingers.
 */
#include "screens/PieceMotion.h"

#include "platform/render/Animator.h"
#include "platform/runtime/Engine.h"

#include <glm/gtc/constants.hpp>

#include <cmath>

namespace quorvale {

void PieceMotion::Awake() {
    _animator = Object().GetComponent<Animator>();
    _body = GetTransform().GetChild(0);
}

void PieceMotion::LateUpdate() {
    if (!_animator || !_body) return;
    const std::string& state = _animator->State();
    const float t = _animator->StateTime();
    glm::vec3 offset(0.0f), scale(1.0f), tilt(0.0f);
    if (state == "Run") {
        offset.y = 0.06f * std::abs(std::sin(t * 18.0f));
        tilt.x = 12.0f;  // leaning into the slide
    } else if (state == "Hit") {
        // At t = 0 squash is 0.25, so 1.25 wide and 0.75 high; after 0.1 s about 0.09 is left.
        const float squash = std::exp(-t * 10.0f) * 0.25f;
        scale = {1.0f + squash, 1.0f - squash, 1.0f + squash};
    } else if (state == "Win") {
        offset.y = 0.35f * std::abs(std::sin(t * 7.0f)) * std::exp(-t * 0.8f);
        tilt.y = std::fmod(t * 360.0f, 360.0f);
    } else {
        scale.y = 1.0f + 0.03f * std::sin(t * 3.0f);
    }
    _body->SetLocalPosition(offset);
    _body->SetLocalScale(scale);
    _body->SetLocalEulerAngles(tilt);
}

}  // namespace quorvale
