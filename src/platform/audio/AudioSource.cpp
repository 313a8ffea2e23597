/*
 * Keeps at most one voice for the source's own clip, its number in _voice; enabling may start it,
 * disabling stops it, and one-shots leave no number behind to stop or turn down.
 */
#include "platform/audio/AudioSource.h"

#include "platform/audio/AudioBackend.h"

#include <algorithm>

namespace quorvale {

void AudioSource::SetVolume(float volume) {
    _volume = std::clamp(volume, 0.0f, 1.0f);
    if (_voice != AudioBackend::kNoVoice) Audio::Backend().SetVolume(_voice, _volume);
}

void AudioSource::Play() {
    if (!clip) return;
    // Otherwise the old number would be overwritten and a looping voice could no longer be stopped
    // from here.
    Stop();
    _voice = Audio::Backend().Play(*clip, _volume, loop);
}

void AudioSource::Stop() {
    if (_voice == AudioBackend::kNoVoice) return;
    Audio::Backend().Stop(_voice);
    _voice = AudioBackend::kNoVoice;
}

bool AudioSource::IsPlaying() const { return _voice != AudioBackend::kNoVoice && Audio::Backend().IsPlaying(_voice); }

void AudioSource::PlayOneShot(const AudioClip& oneShot) {
    if (!IsActiveAndEnabled()) return;
    Audio::Backend().PlayOneShot(oneShot, _volume);
}

void AudioSource::OnEnable() {
    if (playOnEnable) Play();
}

void AudioSource::OnDisable() { Stop(); }

}  // namespace quorvale
