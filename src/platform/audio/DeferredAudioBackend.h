#pragma once
// Stands in for a sound device that opens later: when something is first to be heard, so a run
// with sound and music switched off never opens one, and off the main thread. Until then it keeps what should be sounding; when the device arrives,
// clips asked to load are loaded on it and the looping voices still wanted start there, at their
// volumes, under the same voice numbers. One-shots asked for before then are dropped: they would
// be over by the time the device opens. Main thread only.
#include "platform/audio/AudioBackend.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace quorvale {

class DeferredAudioBackend : public AudioBackend {
public:
    // Called once, the first time something is asked to sound above zero volume (a one-shot, a
    // voice started or turned up) while no device is attached: the moment to open one.
    void OnFirstAudible(std::function<void()> open) { _onFirstAudible = std::move(open); }
    // Hands everything over to the device; from then on each call goes straight to it.
    void Attach(std::unique_ptr<AudioBackend> device);
    bool IsAttached() const { return _device != nullptr; }
    // Every clip asked to load or play so far (once each), for a device being opened elsewhere
    // to prepare ahead: their samples made and converted off the main thread.
    const std::vector<const AudioClip*>& KnownClips() const { return _known; }

    void Load(const AudioClip& clip) override;
    bool IsLoaded(std::string_view clipName) const override;
    void PlayOneShot(const AudioClip& clip, float volume) override;
    Voice Play(const AudioClip& clip, float volume, bool loop) override;
    void Stop(Voice voice) override;
    void SetVolume(Voice voice, float volume) override;
    bool IsPlaying(Voice voice) const override;

private:
    struct Wanted {
        const AudioClip* clip;
        float volume;
        bool loop;
    };

    // Asks for the device the first time a volume above zero comes while there is none.
    void Audible(float volume);
    void Know(const AudioClip& clip);

    std::unique_ptr<AudioBackend> _device;
    std::function<void()> _onFirstAudible;
    std::vector<const AudioClip*> _loads;
    std::vector<const AudioClip*> _known;
    std::map<Voice, Wanted> _wanted;
    // Our voice numbers and the device's, once attached.
    std::map<Voice, Voice> _onDevice;
    Voice _nextVoice = kNoVoice + 1;
};

}  // namespace quorvale
