/*
 * Holds a clip's samples, given directly or synthesised under a once_flag when Samples() or
 * Length() first needs them.
 */
#include "platform/audio/AudioClip.h"

#include <cassert>
#include <utility>

namespace quorvale {

AudioClip::AudioClip(std::string name, std::vector<float> samples, int sampleRate)
    : _name(std::move(name)), _samples(std::move(samples)), _sampleRate(sampleRate) {
    assert(sampleRate > 0);
}

AudioClip::AudioClip(std::string name, Synthesiser synthesise, int sampleRate)
    : _name(std::move(name)), _synthesise(std::move(synthesise)), _sampleRate(sampleRate) {
    assert(sampleRate > 0);
}

const std::vector<float>& AudioClip::Samples() const {
    // If the synthesiser throws, the flag stays unset and the next call tries again.
    std::call_once(_synthesised, [this] {
        if (!_synthesise) return;
        _samples = _synthesise();
        // Releases whatever the synthesiser captured.
        _synthesise = nullptr;
    });
    return _samples;
}

float AudioClip::Length() const { return static_cast<float>(Samples().size()) / static_cast<float>(_sampleRate); }

}  // namespace quorvale
