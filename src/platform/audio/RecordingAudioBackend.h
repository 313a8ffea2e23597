#pragma once
// The headless mixer: no device, every request kept in order so tests and tools can see what would
// have been heard. Looping voices play until stopped; a voice that does not loop is over at once,
// since nothing here takes time to play.
#include "platform/audio/AudioBackend.h"

#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace quorvale {

struct AudioRequest {
    enum class Kind { Load, PlayOneShot, Play, Stop, SetVolume };

    Kind kind;
    std::string clip;
    float volume = 0.0f;
    bool loop = false;
    AudioBackend::Voice voice = AudioBackend::kNoVoice;

    bool operator==(const AudioRequest&) const = default;
};

std::ostream& operator<<(std::ostream& out, const AudioRequest& request);

class RecordingAudioBackend : public AudioBackend {
public:
    void Load(const AudioClip& clip) override;
    bool IsLoaded(std::string_view clipName) const override;
    void PlayOneShot(const AudioClip& clip, float volume) override;
    Voice Play(const AudioClip& clip, float volume, bool loop) override;
    void Stop(Voice voice) override;
    void SetVolume(Voice voice, float volume) override;
    bool IsPlaying(Voice voice) const override;

    // Every request since the last Clear, oldest first.
    const std::vector<AudioRequest>& Requests() const { return _requests; }
    std::vector<AudioRequest> RequestsOf(AudioRequest::Kind kind) const;
    // The volume a voice was last given, or a negative value for an unknown voice.
    float VolumeOf(Voice voice) const;
    // Forgets the requests; loaded clips and playing voices stay.
    void Clear() { _requests.clear(); }

private:
    struct VoiceState {
        std::string clip;
        float volume = 0.0f;
        bool playing = false;
    };
    void EnsureLoaded(const AudioClip& clip);

    std::vector<AudioRequest> _requests;
    std::set<std::string, std::less<>> _loaded;
    std::map<Voice, VoiceState> _voices;
    Voice _nextVoice = kNoVoice + 1;
};

}  // namespace quorvale
