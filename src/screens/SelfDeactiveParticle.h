#pragma once
// A one-shot effect: showing its object plays it, and it hides itself after one cycle.
#include "platform/runtime/Behaviour.h"
#include "platform/timing/TweenScheduler.h"

namespace quorvale {

class ParticleSystem;

class SelfDeactiveParticle : public Behaviour {
public:
    void OnEnable() override;

private:
    void Deactive();

    ParticleSystem* _particle = nullptr;
    SequenceHandle _timer;
};

}  // namespace quorvale
