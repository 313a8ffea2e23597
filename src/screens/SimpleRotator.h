#pragma once
// A decoration that spins about the world's vertical axis.
#include "platform/runtime/Behaviour.h"

namespace quorvale {

class SimpleRotator : public Behaviour {
public:
    // Degrees per second.
    float speed = 10.0f;

    void Update() override;
};

}  // namespace quorvale
