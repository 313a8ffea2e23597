/*
 * Runs the SDL_mixer backend on SDL's dummy driver and compares its voices with the state of the
 * mixer's channels. Tests start sounds through the backend, then look up the sounding channel and
 * read volume or converted samples straight from SDL_mixer. The device is shared by the whole
 * process and held by one mixer at a time, so the fixture opens it for each test and releases it
 * with the mixer member. Clip ends are waited for in real time.
 */
#include "platform/audio/mixer/MixerAudioBackend.h"
#include "platform/log/Log.h"

#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace quorvale {
namespace {

using Voice = AudioBackend::Voice;

// A constant level keeps the expected sample the same at any position, even after resampling. The
// count is cut to a whole number: 0.01 s at 22050 Hz gives 220 samples, not 220.5.
AudioClip Tone(const std::string& name, float seconds, float level = 0.5f, int rate = AudioClip::kDefaultSampleRate) {
    return AudioClip(name, std::vector<float>(static_cast<std::size_t>(seconds * static_cast<float>(rate)), level),
                     rate);
}

// Waits up to two seconds of real time for the condition; the dummy device plays in real time.
bool Eventually(const std::function<bool()>& condition) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    // The condition is tested before the clock, so it is tried at least once and a true one
    // returns without sleeping.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The mixer channels that are sounding, lowest first.
std::vector<int> SoundingChannels() {
    std::vector<int> sounding;
    for (int channel = 0; channel < MixerAudioBackend::kChannels; ++channel)
        if (Mix_Playing(channel) != 0) sounding.push_back(channel);
    return sounding;
}

// A mixer on the dummy device, which needs no sound hardware.
struct MixerAudioBackendTest : ::testing::Test {
    void SetUp() override {
        // Must be set before Open, because SDL picks its driver when audio starts. The last
        // argument overwrites a value left by another test.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::string error;
        mixer = MixerAudioBackend::Open(error);
        ASSERT_NE(mixer, nullptr) << error;
    }

    std::unique_ptr<MixerAudioBackend> mixer;
    const AudioClip blip = Tone("Blip", 0.05f);
    const AudioClip hum = Tone("Hum", 0.05f);
};

// Does without the fixture, whose open mixer would make each Open here fail for the wrong reason.
TEST(MixerAudioBackendOpenTest, MissingDeviceGivesAReasonAndLeavesNothingOpen) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    std::string error;
    EXPECT_EQ(MixerAudioBackend::Open(error), nullptr);
    EXPECT_FALSE(error.empty());

    setenv("SDL_AUDIODRIVER", "dummy", 1);
    error.clear();
    // Succeeds only if the failed attempt above released whatever it had started.
    auto mixer = MixerAudioBackend::Open(error);
    ASSERT_NE(mixer, nullptr) << error;
    EXPECT_EQ(MixerAudioBackend::Open(error), nullptr) << "only one mixer may hold the device";
    EXPECT_FALSE(error.empty());
}

TEST_F(MixerAudioBackendTest, OneShotSoundsAtItsVolumeUntilItsEnd) {
    mixer->PlayOneShot(blip, 0.5f);
    const std::vector<int> sounding = SoundingChannels();
    ASSERT_EQ(sounding.size(), 1u);
    // A volume of -1 makes Mix_Volume report the current value without changing it. MIX_MAX_VOLUME
    // is 128, so 0.5 becomes 64.
    EXPECT_EQ(Mix_Volume(sounding[0], -1), MIX_MAX_VOLUME / 2);
    EXPECT_TRUE(Eventually([] { return SoundingChannels().empty(); }));
}

TEST_F(MixerAudioBackendTest, LoopingVoiceKeepsPlayingUntilStopped) {
    const Voice voice = mixer->Play(hum, 1.0f, true);
    ASSERT_NE(voice, AudioBackend::kNoVoice);
    // Several times the clip's length.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(mixer->IsPlaying(voice));

    mixer->SetVolume(voice, 0.25f);
    const std::vector<int> sounding = SoundingChannels();
    ASSERT_EQ(sounding.size(), 1u);
    EXPECT_EQ(Mix_Volume(sounding[0], -1), MIX_MAX_VOLUME / 4);

    mixer->Stop(voice);
    EXPECT_FALSE(mixer->IsPlaying(voice));
    EXPECT_TRUE(SoundingChannels().empty());
    // Stopping a voice that has already stopped must be accepted without effect.
    mixer->Stop(voice);
}

TEST_F(MixerAudioBackendTest, VoiceThatDoesNotLoopEndsOnItsOwn) {
    const Voice voice = mixer->Play(blip, 1.0f, false);
    EXPECT_TRUE(mixer->IsPlaying(voice));
    EXPECT_TRUE(Eventually([&] { return !mixer->IsPlaying(voice); }));
}

// A voice number stands for one sound, not for a channel. If it merely named the channel, the
// calls on ended would mute and stop later once the channel was reused.
TEST_F(MixerAudioBackendTest, ChannelTakenByALaterVoiceIsNotTheEndedVoice) {
    const Voice ended = mixer->Play(blip, 1.0f, false);
    ASSERT_TRUE(Eventually([&] { return !mixer->IsPlaying(ended); }));
    const Voice later = mixer->Play(hum, 0.5f, true);
    ASSERT_EQ(SoundingChannels().size(), 1u);
    const int channel = SoundingChannels()[0];

    EXPECT_FALSE(mixer->IsPlaying(ended));
    mixer->SetVolume(ended, 0.0f);
    mixer->Stop(ended);
    EXPECT_TRUE(mixer->IsPlaying(later));
    EXPECT_EQ(Mix_Volume(channel, -1), MIX_MAX_VOLUME / 2);
}

TEST_F(MixerAudioBackendTest, SoundIsDroppedWhenEveryChannelIsBusy) {
    std::vector<Voice> voices;
    // Looping voices never free their channel, so the extra sound finds none and no older voice
    // may be cut off for it.
    for (int i = 0; i < MixerAudioBackend::kChannels; ++i) voices.push_back(mixer->Play(hum, 1.0f, true));
    EXPECT_EQ(mixer->Play(blip, 1.0f, false), AudioBackend::kNoVoice);
    for (Voice voice : voices) EXPECT_TRUE(mixer->IsPlaying(voice));
}

TEST_F(MixerAudioBackendTest, ClipsAreConvertedToTheDeviceFormat) {
    struct Case {
        const char* what;
        AudioClip clip;
        std::size_t frames;
        std::int16_t first;
    };
    // Samples are scaled by 32767 and rounded: 0.5 gives 16383.5, so 16384, and 0.25 gives
    // 8191.75, so 8192. A level of -2 is first limited to -1, hence -32767. Doubling the rate of
    // 220 samples gives 2 * 220 - 1 = 439 frames, one new value between each pair of neighbours.
    const Case cases[] = {
        {"same rate", Tone("Half", 0.01f, 0.5f), 441, 16384},
        {"clipped", Tone("Loud", 0.01f, -2.0f), 441, -32767},
        {"half rate, resampled", Tone("Low", 0.01f, 0.25f, 22050), 439, 8192},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        mixer->Play(test.clip, 1.0f, true);
        // The clips of earlier passes loop on, so the newest one is expected on the highest
        // sounding channel.
        Mix_Chunk* chunk = Mix_GetChunk(SoundingChannels().back());
        ASSERT_NE(chunk, nullptr);
        const auto channels = static_cast<std::size_t>(mixer->DeviceChannels());
        // alen counts bytes: 441 frames on a stereo device are 441 * 2 * 2 = 1764.
        EXPECT_EQ(chunk->alen, test.frames * channels * sizeof(std::int16_t));
        const auto* pcm = reinterpret_cast<const std::int16_t*>(chunk->abuf);
        for (std::size_t channel = 0; channel < channels; ++channel) EXPECT_EQ(pcm[channel], test.first);
    }
}

TEST_F(MixerAudioBackendTest, NameKeepsTheFirstClipLoaded) {
    mixer->Load(blip);
    EXPECT_TRUE(mixer->IsLoaded("Blip"));
    EXPECT_FALSE(mixer->IsLoaded("Hum"));
    // Same name, but twenty times as long. The chunk must still have the 2205 samples of the 0.05
    // s clip loaded first, as clips are kept by name.
    mixer->Play(Tone("Blip", 1.0f), 1.0f, true);
    Mix_Chunk* chunk = Mix_GetChunk(SoundingChannels()[0]);
    ASSERT_NE(chunk, nullptr);
    EXPECT_EQ(chunk->alen, blip.Samples().size() * static_cast<std::size_t>(mixer->DeviceChannels()) * 2u);
}

TEST_F(MixerAudioBackendTest, ClipWithoutSamplesStaysSilentWithOneErrorLine) {
    LogCapture log;
    const AudioClip nameless("Nameless");
    EXPECT_EQ(mixer->Play(nameless, 1.0f, true), AudioBackend::kNoVoice);
    mixer->PlayOneShot(nameless, 1.0f);
    EXPECT_TRUE(SoundingChannels().empty());
    // Two attempts, one error line: the clip is reported once, not each time it is asked for.
    EXPECT_EQ(log.Count(LogLevel::Error, "Nameless"), 1);
}

}  // namespace
}  // namespace quorvale
