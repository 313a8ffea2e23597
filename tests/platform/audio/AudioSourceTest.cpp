/*
 * Drives AudioSource through an engine and reads back what it asked of the audio backend. SetUp
 * installs a recording backend behind the static Audio interface, MakeSource builds a source from
 * a template, and the tests then compare the source's own state with the recorded requests.
 * Because requests accumulate over a test, the expected counts include the Play made when the
 * source was created.
 */
#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/RecordingAudioBackend.h"
#include "platform/runtime/Engine.h"

#include <gtest/gtest.h>

#include <memory>

namespace quorvale {
namespace {

using Kind = AudioRequest::Kind;

struct AudioSourceTest : ::testing::Test {
    void SetUp() override {
        auto owned = std::make_unique<RecordingAudioBackend>();
        // The raw pointer is taken before the move, which leaves owned null. Audio owns the
        // backend from then on, so the pointer is for use up to TearDown.
        backend = owned.get();
        Audio::SetBackend(std::move(owned));
    }
    // Runs before the fixture's members are destroyed, so the engine and its sources still exist
    // when the backend is taken away.
    void TearDown() override { Audio::SetBackend(nullptr); }

    // A source built the way a template builds it: fields first, woken afterwards.
    AudioSource& MakeSource(std::shared_ptr<const AudioClip> clip, bool loop, float volume = 1.0f) {
        // Filled in by the recipe while Instantiate runs; the lambda refers to locals of this
        // function, so the recipe must not outlive the call. It also moves clip away and is
        // therefore good for one instance.
        AudioSource* made = nullptr;
        Template recipe{"Speaker", [&](SceneObject& root) {
                            made = &root.AddComponent<AudioSource>();
                            made->clip = std::move(clip);
                            made->loop = loop;
                            made->SetVolume(volume);
                        }};
        engine.Instantiate(recipe);
        return *made;
    }

    Engine engine;
    RecordingAudioBackend* backend = nullptr;
    std::shared_ptr<const AudioClip> music = std::make_shared<AudioClip>("Theme", std::vector<float>(441, 0.5f));
    std::shared_ptr<const AudioClip> click = std::make_shared<AudioClip>("Click");
};

TEST_F(AudioSourceTest, LoopingClipPlaysFromCreationAndFollowsVolumeUntilDestroyed) {
    AudioSource& source = MakeSource(music, /*loop=*/true, 0.0f);
    ASSERT_TRUE(source.IsPlaying());
    const auto plays = backend->RequestsOf(Kind::Play);
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].clip, "Theme");
    EXPECT_TRUE(plays[0].loop);
    EXPECT_EQ(plays[0].volume, 0.0f);
    // Kept because source must not be touched once its object is destroyed, while the backend can
    // still be asked about the voice number.
    const AudioBackend::Voice voice = plays[0].voice;

    source.SetVolume(0.25f);
    EXPECT_EQ(backend->VolumeOf(voice), 0.25f);
    source.SetVolume(3.0f);
    EXPECT_EQ(source.Volume(), 1.0f) << "volume is clamped to 0..1";
    EXPECT_TRUE(source.IsPlaying()) << "a volume change never restarts the music";
    EXPECT_EQ(backend->RequestsOf(Kind::Play).size(), 1u);

    engine.Destroy(source.Object());
    engine.Frame(0.02f);
    EXPECT_FALSE(backend->IsPlaying(voice)) << "a destroyed source leaves nothing sounding";
}

TEST_F(AudioSourceTest, DisablingStopsAndEnablingRestartsFromTheStart) {
    AudioSource& source = MakeSource(music, true);
    source.SetEnabled(false);
    EXPECT_FALSE(source.IsPlaying());
    source.SetEnabled(true);
    EXPECT_TRUE(source.IsPlaying());
    // One Play from creation and one from enabling again: the clip is started anew, not resumed.
    EXPECT_EQ(backend->RequestsOf(Kind::Play).size(), 2u);
    EXPECT_EQ(backend->RequestsOf(Kind::Stop).size(), 1u);
}

TEST_F(AudioSourceTest, OneShotsOverlapAtTheSourceVolumeAndNeedAnEnabledSource) {
    AudioSource& source = MakeSource(music, true, 0.15f);
    source.PlayOneShot(*click);
    source.PlayOneShot(*click);
    const auto shots = backend->RequestsOf(Kind::PlayOneShot);
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_EQ(shots[1], (AudioRequest{Kind::PlayOneShot, "Click", 0.15f}));
    EXPECT_TRUE(source.IsPlaying()) << "effects do not interrupt the source's own clip";
    // Theme was loaded for the source's own clip and Click for the first shot; the second shot
    // adds no load.
    EXPECT_EQ(backend->RequestsOf(Kind::Load).size(), 2u) << "each clip is loaded once, by name";

    source.SetEnabled(false);
    source.PlayOneShot(*click);
    // Enabled again so that the next shot is held back by the inactive object alone.
    source.SetEnabled(true);
    source.Object().SetActive(false);
    source.PlayOneShot(*click);
    EXPECT_EQ(backend->RequestsOf(Kind::PlayOneShot).size(), 2u);
}

TEST_F(AudioSourceTest, SourceWithoutClipStaysSilent) {
    AudioSource& source = MakeSource(nullptr, true);
    source.Play();
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_TRUE(backend->Requests().empty());
}

TEST_F(AudioSourceTest, RecordingBackendEndsVoicesThatDoNotLoop) {
    const AudioBackend::Voice once = backend->Play(*click, 1.0f, false);
    const AudioBackend::Voice looped = backend->Play(*music, 1.0f, true);
    EXPECT_NE(once, AudioBackend::kNoVoice);
    // The recording backend has no playing time to wait for: a voice that does not loop gets a
    // valid number but counts as ended at once.
    EXPECT_FALSE(backend->IsPlaying(once));
    EXPECT_TRUE(backend->IsPlaying(looped));
    backend->Stop(looped);
    EXPECT_FALSE(backend->IsPlaying(looped));
}

}  // namespace
}  // namespace quorvale
