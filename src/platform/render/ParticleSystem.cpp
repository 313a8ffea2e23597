/*
 * Tracks a play by its start time and a flag, without ticking: IsPlaying turns false by itself
 * once the clock passes duration plus lifetime.
 */
#include "platform/render/ParticleSystem.h"

#include "platform/runtime/Engine.h"

namespace quorvale {

void ParticleSystem::OnEnable() {
    if (playOnEnable) Play();
}

void ParticleSystem::Play() {
    _startedAt = Time::time();
    _playing = true;
    ++_plays;
}

void ParticleSystem::Stop() { _playing = false; }

bool ParticleSystem::IsPlaying() const { return _playing && Elapsed() < duration + lifetime; }

float ParticleSystem::Elapsed() const { return Time::time() - _startedAt; }

}  // namespace quorvale
