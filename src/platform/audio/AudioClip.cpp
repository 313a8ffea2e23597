#include "platform/audio/AudioClip.h"

#include <cassert>
#include <utility>

namespace quorvale {

AudioClip::AudioClip(std::string name, std::vector<float> samples, int sampleRate)
    : _name(std::move(name)), _samples(std::move(samples)), _sampleRate(sampleRate) {
    assert(sampleRate > 0);
}

float AudioClip::Length() const { return static_cast<float>(_samples.size()) / static_cast<float>(_sampleRate); }

}  // namespace quorvale
