#pragma once
// The headless mixer: no device, every request kept in order so tests and tools can see what would
// have been heard. Looping voices play until stopped; a voice that does not loop is over at once,
// since nothing here takes time to play. A headless game runs on it for as long as it likes, so
// what it keeps is bounded: the newest requests, and the voices still playing plus the latest ended.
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
    // At least this many of the newest requests are kept, and never more than twice as many.
    static constexpr std::size_t MAX_REQUESTS = 2000;
    // Ended voices are forgotten, oldest first, once more than this many voices are known.
    static constexpr std::size_t MAX_VOICES = 1000;

    void Load(const AudioClip& clip) override;
    bool IsLoaded(std::string_view clipName) const override;
    void PlayOneShot(const AudioClip& clip, float volume) override;
    Voice Play(const AudioClip& clip, float volume, bool loop) override;
    void Stop(Voice voice) override;
    void SetVolume(Voice voice, float volume) override;
    bool IsPlaying(Voice voice) const override;

    // The requests since the last Clear (at least the newest MAX_REQUESTS of them), oldest first.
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
    void Record(AudioRequest request);

    std::vector<AudioRequest> _requests;
    std::set<std::string, std::less<>> _loaded;
    std::map<Voice, VoiceState> _voices;
    Voice _nextVoice = kNoVoice + 1;
};

}  // namespace quorvale
