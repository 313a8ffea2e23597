#pragma once
// Where sound goes: a mixer that plays clips on voices. A voice is one playback of a clip with its
// own volume; one-shot effects are fire-and-forget voices that overlap whatever is sounding.
// Main thread only.
#include "platform/audio/AudioClip.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace quorvale {

class AudioBackend {
public:
    using Voice = std::uint32_t;
    // What Play returns when the clip cannot be played.
    static constexpr Voice kNoVoice = 0;

    virtual ~AudioBackend() = default;

    // Prepares a clip for playback. Clips are known by name: loading a name already loaded keeps
    // the first clip. Playing a clip that was never loaded loads it first.
    virtual void Load(const AudioClip& clip) = 0;
    virtual bool IsLoaded(std::string_view clipName) const = 0;

    // Plays the clip once from its start at volume (0 to 1), on top of everything already sounding.
    virtual void PlayOneShot(const AudioClip& clip, float volume) = 0;
    // Starts a voice playing the clip from its start, over and over when loop is set.
    virtual Voice Play(const AudioClip& clip, float volume, bool loop) = 0;
    // Silences a voice for good; an unknown or finished voice is ignored.
    virtual void Stop(Voice voice) = 0;
    // Changes a playing voice's volume (0 to 1) from now on.
    virtual void SetVolume(Voice voice, float volume) = 0;
    virtual bool IsPlaying(Voice voice) const = 0;
};

// The installed backend every audio source plays through. Without an installation it is a
// recording backend: no device, nothing heard. Main thread only.
namespace Audio {

// Installs the backend; null puts back a fresh recording backend. Install before any source plays:
// voices started on the previous backend are not carried over.
void SetBackend(std::unique_ptr<AudioBackend> backend);
AudioBackend& Backend();

}  // namespace Audio

}  // namespace quorvale
