#pragma once
// A particle effect: it plays for its duration from Play(), and emits bursts the renderer draws.
#include "platform/runtime/Behaviour.h"

#include <glm/vec4.hpp>

namespace quorvale {

class ParticleSystem : public Behaviour {
public:
    // Length of one cycle, in seconds.
    float duration = 1.0f;
    bool playOnEnable = true;
    // What the renderer draws: how many particles, how fast they fly, their colour and size.
    int count = 24;
    float speed = 2.0f;
    float size = 0.12f;
    float lifetime = 0.6f;
    glm::vec4 color{1.0f, 0.9f, 0.4f, 1.0f};

    void OnEnable() override;
    // Starts the effect from its beginning.
    void Play();
    void Stop();
    bool IsPlaying() const;
    // Seconds since the effect last started.
    float Elapsed() const;
    int PlayCount() const { return _plays; }

private:
    float _startedAt = 0.0f;
    bool _playing = false;
    int _plays = 0;
};

}  // namespace quorvale
