// The headless mixer keeps what it records bounded however long a game runs on it.
#include "platform/audio/AudioClip.h"
#include "platform/audio/RecordingAudioBackend.h"

#include <gtest/gtest.h>

namespace quorvale {
namespace {

TEST(RecordingAudioBackendTest, AnEndlessRunKeepsTheNewestRequestsAndThePlayingVoices) {
    RecordingAudioBackend backend;
    const AudioClip music("Music", std::vector<float>(8, 0.1f));
    const AudioClip hit("Hit", std::vector<float>(8, 0.1f));
    const auto theme = backend.Play(music, 0.5f, true);
    AudioBackend::Voice last = AudioBackend::kNoVoice;
    for (std::size_t i = 0; i < 5 * RecordingAudioBackend::MAX_REQUESTS; ++i) {
        last = backend.Play(hit, 1.0f, true);
        backend.Stop(last);
    }
    EXPECT_GE(backend.Requests().size(), RecordingAudioBackend::MAX_REQUESTS);
    EXPECT_LT(backend.Requests().size(), 2 * RecordingAudioBackend::MAX_REQUESTS);
    EXPECT_EQ(backend.Requests().back(), (AudioRequest{AudioRequest::Kind::Stop, "Hit", 1.0f, false, last}));
    // The music started first plays on and keeps its volume; the latest ended voice is still known.
    EXPECT_TRUE(backend.IsPlaying(theme));
    EXPECT_EQ(backend.VolumeOf(theme), 0.5f);
    EXPECT_EQ(backend.VolumeOf(last), 1.0f);
    EXPECT_FALSE(backend.IsPlaying(last));
}

}  // namespace
}  // namespace quorvale
