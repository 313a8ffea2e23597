/*
 * Passes calls to a real device once one is attached, and until then records what they asked for.
 * Play, PlayOneShot and SetVolume go through Audible, which fires the callback that may lead to
 * Attach. Clips are held by raw pointer until Attach, so they must outlive that wait.
 */
#include "platform/audio/DeferredAudioBackend.h"

#include <algorithm>

namespace quorvale {

void DeferredAudioBackend::Attach(std::unique_ptr<AudioBackend> device) {
    // A null device, or a second one, changes nothing.
    if (!device || _device) return;
    _device = std::move(device);
    for (const AudioClip* clip : _loads) _device->Load(*clip);
    _loads.clear();
    _known.clear();
    for (const auto& [voice, wanted] : _wanted)
        if (wanted.loop) _onDevice[voice] = _device->Play(*wanted.clip, wanted.volume, true);
    _wanted.clear();
}

void DeferredAudioBackend::Load(const AudioClip& clip) {
    if (_device) {
        _device->Load(clip);
    } else {
        Know(clip);
        // Play and PlayOneShot do not add to this list, so before Attach a clip that was only
        // played does not count as loaded.
        if (!IsLoaded(clip.Name())) _loads.push_back(&clip);
    }
}

bool DeferredAudioBackend::IsLoaded(std::string_view clipName) const {
    if (_device) return _device->IsLoaded(clipName);
    return std::any_of(_loads.begin(), _loads.end(), [&](const AudioClip* clip) { return clip->Name() == clipName; });
}

void DeferredAudioBackend::Know(const AudioClip& clip) {
    if (std::find(_known.begin(), _known.end(), &clip) == _known.end()) _known.push_back(&clip);
}

void DeferredAudioBackend::Audible(float volume) {
    if (_device || volume <= 0.0f || !_onFirstAudible) return;
    // Taken out first: the call may come back here.
    const std::function<void()> open = std::move(_onFirstAudible);
    // A moved-from std::function may still hold a target, so it is emptied explicitly; this keeps
    // the call to one.
    _onFirstAudible = nullptr;
    open();
}

void DeferredAudioBackend::PlayOneShot(const AudioClip& clip, float volume) {
    if (_device) {
        _device->PlayOneShot(clip, volume);
    } else {
        Know(clip);
        Audible(volume);
    }
}

AudioBackend::Voice DeferredAudioBackend::Play(const AudioClip& clip, float volume, bool loop) {
    const Voice voice = _nextVoice++;
    if (_device) {
        _onDevice[voice] = _device->Play(clip, volume, loop);
    } else {
        // Entered before Audible: if the callback attaches a device at once, Attach finds this
        // voice here and starts it.
        _wanted[voice] = {&clip, volume, loop};
        Know(clip);
        Audible(volume);
    }
    return voice;
}

void DeferredAudioBackend::Stop(Voice voice) {
    _wanted.erase(voice);
    if (const auto it = _onDevice.find(voice); it != _onDevice.end()) {
        _device->Stop(it->second);
        _onDevice.erase(it);
    }
}

void DeferredAudioBackend::SetVolume(Voice voice, float volume) {
    if (const auto it = _wanted.find(voice); it != _wanted.end()) {
        // Stored before Audible for the same reason. Attach clears the map, so the iterator must
        // not be used after that call.
        it->second.volume = volume;
        Audible(volume);
    }
    if (const auto it = _onDevice.find(voice); it != _onDevice.end()) _device->SetVolume(it->second, volume);
}

bool DeferredAudioBackend::IsPlaying(Voice voice) const {
    if (const auto it = _wanted.find(voice); it != _wanted.end()) return true;
    const auto it = _onDevice.find(voice);
    return it != _onDevice.end() && _device->IsPlaying(it->second);
}

}  // namespace quorvale
