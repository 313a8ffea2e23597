/*
 * Checks the backend that takes audio requests before a device exists. Until Attach it keeps track
 * of loaded clips and looping voices; Attach hands those still wanted to the device, and later
 * calls go through under the voice numbers given out earlier. The second test covers the signal
 * that a device is needed, which comes with the first request at a volume above zero.
 */
#include "platform/audio/DeferredAudioBackend.h"

#include "platform/audio/RecordingAudioBackend.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace quorvale {
namespace {

TEST(DeferredAudioBackendTest, TheDeviceGetsTheLoadsAndTheLoopsStillWantedUnderTheSameVoices) {
    DeferredAudioBackend deferred;
    const AudioClip music("Music", std::vector<float>(100, 0.1f));
    const AudioClip ambience("Ambience", std::vector<float>(100, 0.1f));
    const AudioClip hit("Hit", std::vector<float>(100, 0.1f));
    deferred.Load(hit);
    // Three voices with different fates: loop is still wanted at Attach, stopped is cancelled
    // before it, and once does not loop and so is not started late.
    const auto loop = deferred.Play(music, 0.5f, true);
    const auto stopped = deferred.Play(ambience, 0.5f, true);
    const auto once = deferred.Play(hit, 1.0f, false);
    deferred.PlayOneShot(hit, 1.0f);
    // Replaces the 0.5 given to Play, so the device must start the loop straight at 0.25.
    deferred.SetVolume(loop, 0.25f);
    deferred.Stop(stopped);
    EXPECT_TRUE(deferred.IsLoaded("Hit"));
    EXPECT_TRUE(deferred.IsPlaying(loop));
    EXPECT_FALSE(deferred.IsPlaying(stopped));

    auto device = std::make_unique<RecordingAudioBackend>();
    // Taken before the move: the device object stays where it is when Attach takes over its
    // ownership, so the reference remains usable for inspection.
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
    // Once attached, a one-shot is passed on: the device's count goes from 0 to 1.
    deferred.PlayOneShot(hit, 1.0f);
    EXPECT_EQ(recording.RequestsOf(AudioRequest::Kind::PlayOneShot).size(), 1u);
}

TEST(DeferredAudioBackendTest, TheDeviceIsAskedForOnceWhenSomethingIsFirstToBeHeard) {
    const AudioClip music("Music", std::vector<float>(100, 0.1f));
    const AudioClip hit("Hit", std::vector<float>(100, 0.1f));
    // Each way of asking for sound: silent first, then audible.
    const std::vector<std::function<void(DeferredAudioBackend&)>> audible = {
        [&](DeferredAudioBackend& d) { d.PlayOneShot(hit, 0.4f); },
        [&](DeferredAudioBackend& d) { d.Play(music, 0.4f, true); },
        [&](DeferredAudioBackend& d) { d.SetVolume(d.Play(music, 0.0f, true), 0.4f); },
    };
    // Each way gets its own backend and counter, since the signal fires once per backend and a
    // shared one would hide the second and third way.
    for (std::size_t way = 0; way < audible.size(); ++way) {
        SCOPED_TRACE(way);
        DeferredAudioBackend deferred;
        int asked = 0;
        deferred.OnFirstAudible([&asked] { ++asked; });
        // Loading asks for no sound, so it must not trigger the callback. It also makes hit the
        // first known clip, ahead of music, which fixes the order compared at the end.
        deferred.Load(hit);
        deferred.PlayOneShot(hit, 0.0f);
        const auto muted = deferred.Play(music, 0.0f, true);
        deferred.SetVolume(muted, 0.0f);
        EXPECT_EQ(asked, 0) << "sound and music switched off open nothing";
        audible[way](deferred);
        EXPECT_EQ(asked, 1);
        deferred.PlayOneShot(hit, 1.0f);
        // Raising the muted voice would count as a first audible request by itself; here the
        // device has already been asked for.
        deferred.SetVolume(muted, 1.0f);
        EXPECT_EQ(asked, 1) << "asked once";
        // What a device opened elsewhere prepares: each clip asked for, once.
        EXPECT_EQ(deferred.KnownClips(), (std::vector<const AudioClip*>{&hit, &music}));
    }
}

}  // namespace
}  // namespace quorvale
