/*
 * Loads a small stage with music and sound switched on and checks the sound requests it causes:
 * one looping music voice on load, then a pickup effect after the swipe onto the coin. The fixture
 * installs a recording backend before the test body builds its harness, and the test reads that
 * record back.
 */
#include "audio/SoundController.h"
#include "game/GameHarness.h"
#include "platform/audio/AudioBackend.h"
#include "platform/audio/RecordingAudioBackend.h"
#include "progress/UserData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace quorvale::test {
namespace {

using Kind = AudioRequest::Kind;

struct GameSoundTest : ::testing::Test {
    void SetUp() override {
        auto audio = std::make_unique<RecordingAudioBackend>();
        // Kept before the move, since Audio owns the backend from the next line on; the pointer is
        // good until TearDown replaces it.
        backend = audio.get();
        Audio::SetBackend(std::move(audio));
    }
    void TearDown() override { Audio::SetBackend(nullptr); }

    RecordingAudioBackend* backend = nullptr;
};

TEST_F(GameSoundTest, WithBothSwitchesOnTheSceneLoopsItsMusicAndPlaysSynthesisedEffects) {
    GameHarness h;
    // Both switches are set before Load, because the music is expected from the load itself.
    UserData::SetMusic(1);
    UserData::SetSound(1);
    h.Load({"#####", "#SC.#", "#####"});

    const auto plays = backend->RequestsOf(Kind::Play);
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].clip, "Music");
    EXPECT_TRUE(plays[0].loop);
    EXPECT_TRUE(backend->IsPlaying(plays[0].voice));
    EXPECT_FLOAT_EQ(backend->VolumeOf(plays[0].voice), SoundController::kMusicVolume);

    // Drops the music's request, so what is read below comes from the swipe.
    backend->Clear();
    h.Swipe('R');
    h.RunSeconds(1.0f);
    // The last coin clears the stage, so its pickup sounds together with the clear.
    const auto effects = backend->RequestsOf(Kind::PlayOneShot);
    const auto pickup = std::find_if(effects.begin(), effects.end(),
                                     [](const AudioRequest& request) { return request.clip == "SePickup"; });
    ASSERT_NE(pickup, effects.end());
    EXPECT_FLOAT_EQ(pickup->volume, SoundController::kEffectsVolume);
    const SoundController* sound = SoundController::Instance();
    ASSERT_NE(sound, nullptr);
    ASSERT_NE(sound->SePickup, nullptr);
    EXPECT_FALSE(sound->SePickup->Samples().empty());
}

}  // namespace
}  // namespace quorvale::test
