#pragma once
// A sound the game can play: a name the backends know it by and, when it is synthesised in code,
// its samples (mono, -1 to 1), made on first use when given as a synthesiser.
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace quorvale {

class AudioClip {
public:
    static constexpr int kDefaultSampleRate = 44100;

    using Synthesiser = std::function<std::vector<float>()>;

    explicit AudioClip(std::string name, std::vector<float> samples = {}, int sampleRate = kDefaultSampleRate);
    AudioClip(std::string name, Synthesiser synthesise, int sampleRate = kDefaultSampleRate);

    const std::string& Name() const { return _name; }
    // The samples; a synthesised clip makes them on the first call, from whichever thread comes
    // first (another thread asking meanwhile waits for them).
    const std::vector<float>& Samples() const;
    int SampleRate() const { return _sampleRate; }
    // Length in seconds; 0 for a clip known only by its name.
    float Length() const;

private:
    std::string _name;
    mutable Synthesiser _synthesise;
    mutable std::once_flag _synthesised;
    mutable std::vector<float> _samples;
    int _sampleRate;
};

}  // namespace quorvale
