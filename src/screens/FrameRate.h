#pragma once
// Asks for 60 frames per second when it first runs.
#include "platform/runtime/Behaviour.h"

namespace quorvale {

class FrameRate : public Behaviour {
public:
    void Start() override;
};

}  // namespace quorvale
