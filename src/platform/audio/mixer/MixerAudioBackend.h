#pragma once
// The desktop mixer: plays synthesised clips on the sound device through SDL2_mixer. Each voice
// takes one mixer channel; a channel goes to a later voice once its sound has ended. At most one
// is open at a time. Main thread only.
#include "platform/audio/AudioBackend.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct Mix_Chunk;

namespace quorvale {

class MixerAudioBackend : public AudioBackend {
public:
    static constexpr int kSampleRate = 44100;
    // Voices that can sound at once.
    static constexpr int kChannels = 32;

    // Opens the sound device; null, with the reason in error, when there is none to open.
    static std::unique_ptr<MixerAudioBackend> Open(std::string& error);
    ~MixerAudioBackend() override;
    MixerAudioBackend(const MixerAudioBackend&) = delete;
    MixerAudioBackend& operator=(const MixerAudioBackend&) = delete;

    void Load(const AudioClip& clip) override;
    bool IsLoaded(std::string_view clipName) const override;
    void PlayOneShot(const AudioClip& clip, float volume) override;
    Voice Play(const AudioClip& clip, float volume, bool loop) override;
    void Stop(Voice voice) override;
    void SetVolume(Voice voice, float volume) override;
    bool IsPlaying(Voice voice) const override;

    // The device's rate and channel count, as opened.
    int DeviceRate() const { return _deviceRate; }
    int DeviceChannels() const { return _deviceChannels; }

private:
    // A clip in the device's format. The chunk points into pcm, which lives as long as it does.
    struct LoadedClip {
        std::vector<std::int16_t> pcm;
        Mix_Chunk* chunk = nullptr;
    };

    MixerAudioBackend(int deviceRate, int deviceChannels);
    const LoadedClip* Find(const AudioClip& clip);
    Voice Start(const AudioClip& clip, float volume, bool loop);
    // The channel the voice is still sounding on, or -1.
    int ChannelOf(Voice voice) const;

    int _deviceRate;
    int _deviceChannels;
    std::map<std::string, std::unique_ptr<LoadedClip>, std::less<>> _clips;
    // The voice last started on each channel; a channel that has gone quiet keeps its voice
    // until a later one takes it.
    std::vector<Voice> _channelVoice;
    Voice _nextVoice = kNoVoice + 1;
};

}  // namespace quorvale
