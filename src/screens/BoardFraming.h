#pragma once
// Places the camera rig so that its camera looks at the middle of the board the scene built, and
// has the camera frame the band of the window that the play line at the top and the banner at the
// bottom of the canvas leave free, in any window shape.
#include "platform/runtime/Behaviour.h"

#include <glm/vec4.hpp>

namespace quorvale {

class BoardFraming : public Behaviour {
public:
    // How far the camera stands back from the point it looks at.
    float Distance = 30.0f;

    // The canvas heights the band runs between: under the top line's buttons and their captions,
    // above the banner's strip.
    static constexpr float kBandTop = 1080.0f;
    static constexpr float kBandBottom = 110.0f;

    void Start() override;
    void LateUpdate() override;

    // The band as the camera's view area on a screen of that size (the whole width).
    static glm::vec4 PlayArea(float screenWidth, float screenHeight);
};

}  // namespace quorvale
