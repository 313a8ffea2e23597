/*
 * Acts out playback without a device by keeping three things: a journal of requests, the names of
 * loaded clips and the state of each known voice. Playing a clip loads it first, so its Load
 * stands before its first Play in the journal. Only names are read from clips, so nothing here
 * makes a synthesised clip produce its samples.
 */
#include "platform/audio/RecordingAudioBackend.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace quorvale {

namespace {

const char* KindName(AudioRequest::Kind kind) {
    switch (kind) {
        case AudioRequest::Kind::Load: return "Load";
        case AudioRequest::Kind::PlayOneShot: return "PlayOneShot";
        case AudioRequest::Kind::Play: return "Play";
        case AudioRequest::Kind::Stop: return "Stop";
        case AudioRequest::Kind::SetVolume: return "SetVolume";
    }
    return "?";
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const AudioRequest& request) {
    return out << KindName(request.kind) << "(clip '" << request.clip << "', volume " << request.volume
               << (request.loop ? ", loop" : "") << ", voice " << request.voice << ")";
}

// With MAX_REQUESTS at 2000, a journal of 4000 is cut to its newest 2000 and the new request makes
// 2001, so the next cut is 2000 requests away.
void RecordingAudioBackend::Record(AudioRequest request) {
    // The oldest half goes at once, so that keeping the journal bounded costs little per request.
    if (_requests.size() >= 2 * MAX_REQUESTS)
        _requests.erase(_requests.begin(), _requests.end() - static_cast<std::ptrdiff_t>(MAX_REQUESTS));
    _requests.push_back(std::move(request));
}

void RecordingAudioBackend::Load(const AudioClip& clip) {
    // The insert fails for a name already present, so a repeated load leaves no second entry in
    // the journal.
    if (!_loaded.insert(clip.Name()).second) return;
    Record({AudioRequest::Kind::Load, clip.Name()});
}

bool RecordingAudioBackend::IsLoaded(std::string_view clipName) const { return _loaded.contains(clipName); }

void RecordingAudioBackend::EnsureLoaded(const AudioClip& clip) {
    if (!IsLoaded(clip.Name())) Load(clip);
}

void RecordingAudioBackend::PlayOneShot(const AudioClip& clip, float volume) {
    EnsureLoaded(clip);
    Record({AudioRequest::Kind::PlayOneShot, clip.Name(), volume});
}

AudioBackend::Voice RecordingAudioBackend::Play(const AudioClip& clip, float volume, bool loop) {
    EnsureLoaded(clip);
    const Voice voice = _nextVoice++;
    // At 1000 known voices, ended ones go until 499 remain, and the new voice makes 500. Playing
    // voices are skipped, so if too few have ended the map stays larger.
    if (_voices.size() >= MAX_VOICES) {
        // Voices are numbered in order, so the map's first ended ones are the oldest.
        for (auto it = _voices.begin(); it != _voices.end() && _voices.size() >= MAX_VOICES / 2;)
            it = it->second.playing ? std::next(it) : _voices.erase(it);
    }
    // Only a looping voice is still sounding once Play returns.
    _voices[voice] = {clip.Name(), volume, loop};
    Record({AudioRequest::Kind::Play, clip.Name(), volume, loop, voice});
    return voice;
}

void RecordingAudioBackend::Stop(Voice voice) {
    auto it = _voices.find(voice);
    if (it == _voices.end()) return;
    // A voice that has already ended but is still known is recorded too; only an unknown one is
    // ignored.
    Record({AudioRequest::Kind::Stop, it->second.clip, it->second.volume, false, voice});
    // The entry stays, so VolumeOf still answers for a stopped voice until Play drops it.
    it->second.playing = false;
}

void RecordingAudioBackend::SetVolume(Voice voice, float volume) {
    auto it = _voices.find(voice);
    if (it == _voices.end()) return;
    it->second.volume = volume;
    Record({AudioRequest::Kind::SetVolume, it->second.clip, volume, false, voice});
}

bool RecordingAudioBackend::IsPlaying(Voice voice) const {
    auto it = _voices.find(voice);
    return it != _voices.end() && it->second.playing;
}

std::vector<AudioRequest> RecordingAudioBackend::RequestsOf(AudioRequest::Kind kind) const {
    std::vector<AudioRequest> found;
    std::copy_if(_requests.begin(), _requests.end(), std::back_inserter(found),
                 [kind](const AudioRequest& request) { return request.kind == kind; });
    return found;
}

float RecordingAudioBackend::VolumeOf(Voice voice) const {
    auto it = _voices.find(voice);
    return it == _voices.end() ? -1.0f : it->second.volume;
}

}  // namespace quorvale
