#pragma once
// A sound emitter on a scene object: its own clip (music, typically looped) on one voice, with a
// volume that also sets the loudness of the one-shot effects it plays. Plays through the installed
// audio backend.
#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioClip.h"
#include "platform/runtime/Behaviour.h"

#include <memory>

namespace quorvale {

class AudioSource : public Behaviour {
public:
    std::shared_ptr<const AudioClip> clip;
    bool loop = false;
    // Starts the own clip whenever the source is enabled (first of all, when its object is created).
    bool playOnEnable = true;

    // Volume from 0 to 1, clamped; a playing own clip follows at once.
    void SetVolume(float volume);
    float Volume() const { return _volume; }

    // Plays the own clip from its start, replacing its previous playback; nothing without a clip.
    void Play();
    void Stop();
    bool IsPlaying() const;
    // Plays a clip once at the source's volume, on top of whatever is sounding. A source that is
    // switched off, or on an inactive object, plays nothing.
    void PlayOneShot(const AudioClip& oneShot);

    void OnEnable() override;
    void OnDisable() override;

private:
    float _volume = 1.0f;
    AudioBackend::Voice _voice = AudioBackend::kNoVoice;
};

}  // namespace quorvale
