#pragma once
// Drives a model's animation by named triggers. It keeps every trigger set, in order, so that
// headless runs and tests can see what the model was asked to play; the renderer reads the
// latest trigger and how long ago it was set.
#include "platform/runtime/Behaviour.h"

#include <string>
#include <vector>

namespace quorvale {

class Animator : public Behaviour {
public:
    void SetTrigger(const std::string& name);

    const std::vector<std::string>& Triggers() const { return _triggers; }
    // The latest trigger, or "" before any.
    const std::string& State() const;
    // Seconds since the latest trigger was set.
    float StateTime() const;

private:
    std::vector<std::string> _triggers;
    float _stateStart = 0.0f;
};

}  // namespace quorvale
