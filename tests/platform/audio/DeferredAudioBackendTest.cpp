#include "platform/audio/DeferredAudioBackend.h"

#include "platform/audio/RecordingAudioBackend.h"

#include <gtest/gtest.h>

namespace quorvale {
namespace {

TEST(DeferredAudioBackendTest, TheDeviceGetsTheLoadsAndTheLoopsStillWantedUnderTheSameVoices) {
    DeferredAudioBackend deferred;
    const AudioClip music("Music", std::vector<float>(100, 0.1f));
    const AudioClip ambience("Ambience", std::vector<float>(100, 0.1f));
    const AudioClip hit("Hit", std::vector<float>(100, 0.1f));
    deferred.Load(hit);
    const auto loop = deferred.Play(music, 0.5f, true);
    const auto stopped = deferred.Play(ambience, 0.5f, true);
    const auto once = deferred.Play(hit, 1.0f, false);
    deferred.PlayOneShot(hit, 1.0f);
    deferred.SetVolume(loop, 0.25f);
    deferred.Stop(stopped);
    EXPECT_TRUE(deferred.IsLoaded("Hit"));
    EXPECT_TRUE(deferred.IsPlaying(loop));
    EXPECT_FALSE(deferred.IsPlaying(stopped));

    auto device = std::make_unique<RecordingAudioBackend>();
    RecordingAudioBackend& recording = *device;
    deferred.Attach(std::move(device));
    ASSERT_TRUE(deferred.IsAttached());
    // Only the wanted loop starts, at its latest volume; the one-shots are over by now.
    const auto plays = recording.RequestsOf(AudioRequest::Kind::Play);
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].clip, "Music");
    EXPECT_FLOAT_EQ(plays[0].volume, 0.25f);
    EXPECT_TRUE(recording.RequestsOf(AudioRequest::Kind::PlayOneShot).empty());
    EXPECT_TRUE(recording.IsLoaded("Hit"));
    EXPECT_FALSE(deferred.IsPlaying(once));

    // The stand-in's voice numbers keep working on the device.
    EXPECT_TRUE(deferred.IsPlaying(loop));
    deferred.Stop(loop);
    EXPECT_FALSE(deferred.IsPlaying(loop));
    EXPECT_EQ(recording.RequestsOf(AudioRequest::Kind::Stop).size(), 1u);
    deferred.PlayOneShot(hit, 1.0f);
    EXPECT_EQ(recording.RequestsOf(AudioRequest::Kind::PlayOneShot).size(), 1u);
}

}  // namespace
}  // namespace quorvale
