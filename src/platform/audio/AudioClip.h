#pragma once
// A sound the game can play: a name the backends know it by and, when it was synthesised in code,
// its samples (mono, -1 to 1).
#include <string>
#include <vector>

namespace quorvale {

class AudioClip {
public:
    static constexpr int kDefaultSampleRate = 44100;

    explicit AudioClip(std::string name, std::vector<float> samples = {}, int sampleRate = kDefaultSampleRate);

    const std::string& Name() const { return _name; }
    const std::vector<float>& Samples() const { return _samples; }
    int SampleRate() const { return _sampleRate; }
    // Length in seconds; 0 for a clip known only by its name.
    float Length() const;

private:
    std::string _name;
    std::vector<float> _samples;
    int _sampleRate;
};

}  // namespace quorvale
