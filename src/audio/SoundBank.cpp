#include "audio/SoundBank.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace quorvale {

namespace {

using Samples = std::vector<float>;

constexpr int kRate = AudioClip::kDefaultSampleRate;
constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;

std::size_t Frames(double seconds) { return static_cast<std::size_t>(std::lround(seconds * kRate)); }

double NoteFrequency(int midiNote) { return 440.0 * std::pow(2.0, (midiNote - 69) / 12.0); }

// Rises from 0 over attack and falls back to 0 over release, on raised-cosine curves, so a sound
// shaped by it begins and ends without a step.
double Fade(double t, double length, double attack, double release) {
    if (t <= 0.0 || t >= length) return 0.0;
    double gain = 1.0;
    if (t < attack) gain *= 0.5 - 0.5 * std::cos(kPi * t / attack);
    if (const double left = length - t; left < release) gain *= 0.5 - 0.5 * std::cos(kPi * left / release);
    return gain;
}

// Mixes voice(t), t in seconds from the voice's start, into out from start for length seconds.
template <class Voice>
void Add(Samples& out, double start, double length, Voice voice) {
    const std::size_t first = Frames(start);
    const std::size_t count = Frames(length);
    for (std::size_t i = 0; i < count && first + i < out.size(); ++i)
        out[first + i] += static_cast<float>(voice(static_cast<double>(i) / kRate));
}

// Scales the clip so its loudest sample is peak.
void Normalise(Samples& samples, float peak) {
    float loudest = 0.0f;
    for (float sample : samples) loudest = std::max(loudest, std::abs(sample));
    if (loudest <= 0.0f) return;
    for (float& sample : samples) sample *= peak / loudest;
}

// Short fades at both ends, whatever the voices left there, then the clip's level.
Samples Finish(Samples samples, float peak) {
    const double length = static_cast<double>(samples.size()) / kRate;
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] *= static_cast<float>(Fade(static_cast<double>(i) / kRate, length, 0.003, 0.01));
    Normalise(samples, peak);
    return samples;
}

// A small deterministic white-noise source, -1 to 1.
class Noise {
public:
    double Next() {
        _state = _state * 1664525u + 1013904223u;
        return static_cast<double>(_state >> 8) / static_cast<double>(1u << 23) - 1.0;
    }

private:
    std::uint32_t _state = 0x5eed1234u;
};

// A struck bell: a pure tone with quickly fading overtones.
double Bell(double t, double frequency, double decay) {
    const double phase = kTwoPi * frequency * t;
    return (std::sin(phase) + 0.3 * std::sin(2.0 * phase) * std::exp(-t / 0.08) +
            0.1 * std::sin(3.0 * phase) * std::exp(-t / 0.05)) *
           std::exp(-t / decay);
}

// A soft plucked note, mostly fundamental with a touch of octave.
double Pluck(double t, double length, double frequency, double decay) {
    const double phase = kTwoPi * frequency * t;
    return (std::sin(phase) + 0.25 * std::sin(2.0 * phase)) * std::exp(-t / decay) * Fade(t, length, 0.004, 0.08);
}

Samples Button() {
    constexpr double kLength = 0.08;
    Samples out(Frames(kLength));
    Add(out, 0.0, kLength, [](double t) {
        const double phase = kTwoPi * 1100.0 * t;
        return (0.6 * std::sin(phase) + 0.4 * std::sin(0.5 * phase)) * std::exp(-t / 0.012) *
               Fade(t, kLength, 0.001, 0.02);
    });
    return Finish(std::move(out), 0.45f);
}

Samples Rate() {
    constexpr double kLength = 0.7;
    constexpr double kSecond = 0.14;
    Samples out(Frames(kLength));
    const auto chime = [](double frequency, double length) {
        return [frequency, length](double t) { return Bell(t, frequency, 0.18) * Fade(t, length, 0.003, 0.05); };
    };
    Add(out, 0.0, kLength - kSecond, chime(NoteFrequency(84), kLength - kSecond));
    Add(out, kSecond, kLength - kSecond, chime(NoteFrequency(91), kLength - kSecond));
    return Finish(std::move(out), 0.6f);
}

Samples Pickup() {
    constexpr double kLength = 0.15;
    Samples out(Frames(kLength));
    // An octave glide up from A5: the phase is the integral of 880 * 2^(t / length).
    Add(out, 0.0, kLength, [](double t) {
        const double phase = kTwoPi * 880.0 * kLength / std::log(2.0) * (std::pow(2.0, t / kLength) - 1.0);
        return (std::sin(phase) + 0.25 * std::sin(2.0 * phase) + 0.12 * std::sin(3.0 * phase)) *
               (1.0 - 0.4 * t / kLength) * Fade(t, kLength, 0.004, 0.05);
    });
    return Finish(std::move(out), 0.55f);
}

Samples Clear() {
    constexpr double kLength = 0.65;
    constexpr double kStep = 0.1;
    Samples out(Frames(kLength));
    const std::array<int, 4> notes = {72, 76, 79, 84};
    for (std::size_t i = 0; i < notes.size(); ++i) {
        const double start = kStep * static_cast<double>(i);
        const double length = kLength - start;
        const double frequency = NoteFrequency(notes[i]);
        Add(out, start, length, [=](double t) { return Pluck(t, length, frequency, 0.2); });
    }
    return Finish(std::move(out), 0.6f);
}

Samples Portal() {
    constexpr double kLength = 0.55;
    Samples out(Frames(kLength));
    Noise noise;
    // Noise through a resonant band-pass whose centre sweeps up and back down, under a faint
    // rising tone.
    double low = 0.0;
    double band = 0.0;
    Add(out, 0.0, kLength, [&](double t) {
        const double shape = std::sin(kPi * t / kLength);
        const double centre = 250.0 * std::pow(12.0, shape);
        const double f = 2.0 * std::sin(kPi * centre / kRate);
        low += f * band;
        const double high = noise.Next() - low - 0.4 * band;
        band += f * high;
        const double tone = 0.15 * std::sin(kTwoPi * (600.0 * t + 600.0 * t * t / kLength));
        return (band + tone) * shape * shape;
    });
    return Finish(std::move(out), 0.5f);
}

Samples Hit() {
    constexpr double kLength = 0.3;
    Samples out(Frames(kLength));
    Noise noise;
    double smoothed = 0.0;
    // A body falling from 150 Hz to 55 Hz, with a short dull knock on top.
    Add(out, 0.0, kLength, [&](double t) {
        const double phase = kTwoPi * (55.0 * t + 95.0 * 0.04 * (1.0 - std::exp(-t / 0.04)));
        smoothed += 0.08 * (noise.Next() - smoothed);
        return (std::sin(phase) * std::exp(-t / 0.09) + 0.6 * smoothed * std::exp(-t / 0.015)) *
               Fade(t, kLength, 0.002, 0.05);
    });
    return Finish(std::move(out), 0.7f);
}

Samples Lose() {
    constexpr double kStep = 0.2;
    constexpr double kLast = 0.55;
    // E5, C5, A4: down an A minor triad, the last note held with a slight vibrato.
    const std::array<int, 3> notes = {76, 72, 69};
    const double total = kStep * (notes.size() - 1) + kLast;
    Samples out(Frames(total));
    for (std::size_t i = 0; i < notes.size(); ++i) {
        const bool last = i + 1 == notes.size();
        const double start = kStep * static_cast<double>(i);
        const double length = last ? kLast : kStep + 0.08;
        const double frequency = NoteFrequency(notes[i]);
        const double vibrato = last ? 0.004 : 0.0;
        Add(out, start, length, [=](double t) {
            const double phase =
                kTwoPi * frequency * (t + vibrato / (kTwoPi * 5.0) * (1.0 - std::cos(kTwoPi * 5.0 * t)));
            return (std::sin(phase) - 0.11 * std::sin(3.0 * phase) + 0.04 * std::sin(5.0 * phase)) *
                   std::exp(-t / 0.3) * Fade(t, length, 0.01, 0.06);
        });
    }
    return Finish(std::move(out), 0.55f);
}

Samples Music() {
    constexpr double kBar = 2.0;
    constexpr double kStep = 0.25;
    // Cmaj7, Am7, Fmaj7, G6: one bar each.
    const std::array<std::array<int, 4>, 4> chords = {{{60, 64, 67, 71}, {57, 60, 64, 67}, {53, 57, 60, 64}, {55, 59, 62, 64}}};
    // The arpeggio's chord tones per step; the bar's last step rests so each bar ends quiet.
    const std::array<std::size_t, 7> pattern = {0, 1, 2, 3, 2, 1, 0};
    Samples out(Frames(kBar * chords.size()));
    for (std::size_t bar = 0; bar < chords.size(); ++bar) {
        const double start = kBar * static_cast<double>(bar);
        for (int note : chords[bar]) {
            const double frequency = NoteFrequency(note);
            // A slightly detuned second tone makes the pad shimmer.
            Add(out, start, kBar, [=](double t) {
                const double phase = kTwoPi * frequency * t;
                return 0.06 * (std::sin(phase) + 0.3 * std::sin(2.0 * phase) + 0.5 * std::sin(1.003 * phase)) *
                       Fade(t, kBar, 0.35, 0.5);
            });
        }
        const double root = NoteFrequency(chords[bar][0] - 12);
        Add(out, start, kBar, [=](double t) { return 0.1 * std::sin(kTwoPi * root * t) * Fade(t, kBar, 0.05, 0.4); });
        for (std::size_t step = 0; step < pattern.size(); ++step) {
            const double frequency = NoteFrequency(chords[bar][pattern[step]] + 12);
            Add(out, start + kStep * static_cast<double>(step), 0.45,
                [=](double t) { return 0.09 * Pluck(t, 0.45, frequency, 0.18); });
        }
    }
    // Every bar starts and ends at silence, so the end meets the start as one bar meets the next.
    Normalise(out, 0.5f);
    return out;
}

using Synthesiser = Samples (*)();

// The clips the bank makes, by name.
Synthesiser SynthesiserOf(std::string_view name) {
    if (name == "SeButton") return Button;
    if (name == "SeRate") return Rate;
    if (name == "SePickup") return Pickup;
    if (name == "SeClear") return Clear;
    if (name == "SePortal") return Portal;
    if (name == "SeHit") return Hit;
    if (name == "SeLose") return Lose;
    if (name == "Music") return Music;
    return nullptr;
}

}  // namespace

std::shared_ptr<const AudioClip> SoundBank::Make(std::string_view name) {
    static std::map<std::string, std::shared_ptr<const AudioClip>, std::less<>> made;
    if (auto it = made.find(name); it != made.end()) return it->second;
    const Synthesiser synthesise = SynthesiserOf(name);
    if (!synthesise) return nullptr;
    // The samples are made when a backend first asks for them, so runs with no sound device
    // never spend the time.
    auto clip = std::make_shared<const AudioClip>(std::string(name), AudioClip::Synthesiser(synthesise), kRate);
    made.emplace(std::string(name), clip);
    return clip;
}

}  // namespace quorvale
