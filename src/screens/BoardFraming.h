#pragma once
// Places the camera rig so that its camera looks at the middle of the board the scene built.
#include "platform/runtime/Behaviour.h"

namespace quorvale {

class BoardFraming : public Behaviour {
public:
    // How far the camera stands back from the point it looks at.
    float Distance = 30.0f;

    void Start() override;
};

}  // namespace quorvale
