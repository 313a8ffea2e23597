/*
 * Each enable starts a timer of the particle system's duration that then switches the object off.
 */
#include "screens/SelfDeactiveParticle.h"

#include "platform/render/ParticleSystem.h"
#include "platform/runtime/Engine.h"

namespace quorvale {

void SelfDeactiveParticle::OnEnable() {
    if (!_particle) _particle = Object().GetComponent<ParticleSystem>();
    if (!_particle) return;
    // If the object is shown again early, the old timer would cut the new run short.
    _timer.Kill();
    Sequence timer;
    timer.AppendInterval(_particle->duration).AppendCallback([this] { Deactive(); });
    _timer = Engine::Current()->Tweens().StartSequence(std::move(timer), this);
}

void SelfDeactiveParticle::Deactive() { Object().SetActive(false); }

}  // namespace quorvale
