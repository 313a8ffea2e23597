/*
 * Runs SoundController in a headless engine and checks what reaches a recording audio backend. The
 * fixture puts a memory store, the recording backend and headless native services behind the
 * static UserData, Audio and Native, and takes them away again afterwards. Loading the "Game"
 * scene instantiates a controller from a template, after which tests call its operations, step
 * frames and read source volumes or recorded requests. Settings meant to count at start must be
 * stored before the load. The last tests cover the free function Vibrate, which needs no scene.
 */
#include "audio/SoundController.h"
#include "platform/audio/AudioBackend.h"
#include "platform/audio/RecordingAudioBackend.h"
#include "platform/native/HeadlessNativeServices.h"
#include "platform/prefs/MemoryPreferenceStore.h"
#include "platform/runtime/Engine.h"
#include "progress/UserData.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace quorvale {
namespace {

using Kind = AudioRequest::Kind;
constexpr float kSoundFrame = 0.05f;

// The clip carries a name and no samples of its own here; the recorded requests are told apart by
// that name.
std::shared_ptr<const AudioClip> Clip(const std::string& name) { return std::make_shared<AudioClip>(name); }

struct SoundControllerTest : ::testing::Test {
    void SetUp() override {
        UserData::SetStore(store);
        auto audio = std::make_unique<RecordingAudioBackend>();
        // Ownership passes to Audio on the next line, so this plain pointer is good only until the
        // backend is replaced. The same goes for native and Native.
        backend = audio.get();
        Audio::SetBackend(std::move(audio));
        auto services = std::make_unique<HeadlessNativeServices>("com.morbrant.Quorvale");
        native = services.get();
        Native::SetServices(std::move(services));
        // The builder runs on every load, so loading "Game" again brings a second controller.
        engine.RegisterScene("Game", [this](Scene&) { Engine::Current()->Instantiate(controllerTemplate); });
    }
    void TearDown() override {
        // The observer is static and may hold a reference to a local of the finished test, so it
        // must not stay set.
        SoundController::SetPlayObserver(nullptr);
        Audio::SetBackend(nullptr);
        Native::SetServices(nullptr);
        UserData::SetStore(nullptr);
    }

    // Loads the scene holding the controller and runs its first frame; returns the live controller.
    SoundController& LoadGame() {
        engine.LoadScene("Game");
        engine.Frame(kSoundFrame);
        SoundController* controller = SoundController::Instance();
        EXPECT_NE(controller, nullptr);
        return *controller;
    }
    // Index 0 is music and 1 is effects because the template adds the sources in that order;
    // changing the order there breaks both helpers.
    AudioSource& Music(SoundController& controller) { return *controller.Object().GetComponents<AudioSource>()[0]; }
    AudioSource& Effects(SoundController& controller) { return *controller.Object().GetComponents<AudioSource>()[1]; }

    // The controller as the scene sets it up: a looping music source, an effects source, the clips.
    Template controllerTemplate{"SoundController", [this](SceneObject& root) {
                                    auto& music = root.AddComponent<AudioSource>();
                                    music.clip = Clip("Music");
                                    music.loop = true;
                                    root.AddComponent<AudioSource>();
                                    auto& sound = root.AddComponent<SoundController>();
                                    sound.SeButton = Clip("SeButton");
                                    sound.SeRate = Clip("SeRate");
                                    sound.SePickup = Clip("SePickup");
                                    sound.SePortal = Clip("SePortal");
                                    sound.SeHit = Clip("SeHit");
                                    sound.SeLose = Clip("SeLose");
                                    if (withClearClip) sound.SeClear = Clip("SeClear");
                                }};
    // Read when the template is instantiated, so a test has to change it before LoadGame.
    bool withClearClip = true;

    std::shared_ptr<MemoryPreferenceStore> store = std::make_shared<MemoryPreferenceStore>();
    Engine engine;
    RecordingAudioBackend* backend = nullptr;
    HeadlessNativeServices* native = nullptr;
};

TEST_F(SoundControllerTest, VolumesFollowTheStoredSettings) {
    struct Case {
        int sound, music;
        float effectsVolume, musicVolume;
    };
    const Case cases[] = {{0, 0, 0.0f, 0.0f}, {1, 0, 0.15f, 0.0f}, {0, 1, 0.0f, 0.25f}, {1, 1, 0.15f, 0.25f}};
    for (const Case& c : cases) {
        SCOPED_TRACE("sound " + std::to_string(c.sound) + ", music " + std::to_string(c.music));
        // A separate engine for each case, so that the controller of the case before is not still
        // alive when this one starts.
        Engine run;
        run.RegisterScene("Game", [this](Scene&) { Engine::Current()->Instantiate(controllerTemplate); });
        // A 0 is not written, so these cases also check that a store without the value counts as
        // off.
        if (c.sound) UserData::SetSound(c.sound);
        if (c.music) UserData::SetMusic(c.music);
        run.LoadScene("Game");
        run.Frame(kSoundFrame);
        SoundController& sound = *SoundController::Instance();
        EXPECT_FLOAT_EQ(Music(sound).Volume(), c.musicVolume);
        EXPECT_FLOAT_EQ(Effects(sound).Volume(), c.effectsVolume);
        EXPECT_TRUE(Music(sound).IsPlaying()) << "the music runs from creation, silent or not";
        // Without a new store, the sound setting of case {1, 0} would still be on in case {0, 1}.
        store = std::make_shared<MemoryPreferenceStore>();
        UserData::SetStore(store);
    }
}

TEST_F(SoundControllerTest, TurningMusicOffOnlySilencesIt) {
    SoundController& sound = LoadGame();
    UserData::SetMusic(1);
    sound.UpdateVollume();
    EXPECT_FLOAT_EQ(Music(sound).Volume(), 0.25f);
    // The default of -1 tells a stored value from a missing one.
    EXPECT_EQ(store->GetInt(UserData::MUSIC, -1), 1);

    UserData::SetMusic(0);
    sound.UpdateVollume();
    EXPECT_FLOAT_EQ(Music(sound).Volume(), 0.0f);
    EXPECT_TRUE(Music(sound).IsPlaying());
    // Silence comes from the volume alone: no Stop is sent, and the only Play is the one from
    // creation.
    EXPECT_TRUE(backend->RequestsOf(Kind::Stop).empty());
    EXPECT_EQ(backend->RequestsOf(Kind::Play).size(), 1u);
}

TEST_F(SoundControllerTest, EachPlayOperationPlaysItsClipOnceAtTheEffectsVolume) {
    struct Case {
        const char* operation;
        void (SoundController::*play)();
    };
    const Case cases[] = {{"PlayButton", &SoundController::PlayButton}, {"PlayRate", &SoundController::PlayRate},
                          {"PlayPickup", &SoundController::PlayPickup}, {"PlayClear", &SoundController::PlayClear},
                          {"PlayPortal", &SoundController::PlayPortal}, {"PlayHit", &SoundController::PlayHit},
                          {"PlayLose", &SoundController::PlayLose}};
    // Stored before the load because the controller takes its volumes at start; a later change
    // would need UpdateVollume.
    UserData::SetSound(1);
    SoundController& sound = LoadGame();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        // Drops the shots of earlier cases, so the count of one below is for this operation alone.
        backend->Clear();
        (sound.*c.play)();
        const auto shots = backend->RequestsOf(Kind::PlayOneShot);
        ASSERT_EQ(shots.size(), 1u);
        // Adding 4 skips "Play": "PlayButton" becomes "Button", and the expected clip is
        // "SeButton".
        EXPECT_EQ(shots[0].clip, std::string("Se") + (c.operation + 4));
        EXPECT_FLOAT_EQ(shots[0].volume, 0.15f);
    }
}

TEST_F(SoundControllerTest, ObserverListsEveryPlayOperationEvenWhenNothingIsHeard) {
    std::vector<std::string> heard;
    SoundController::SetPlayObserver([&](std::string_view operation) { heard.emplace_back(operation); });
    withClearClip = false;
    SoundController& sound = LoadGame();
    ASSERT_EQ(UserData::GetSound(), 0) << "a fresh install starts with effects off";

    sound.PlayHit();
    sound.PlayClear();
    sound.PlayPickup();
    // The observer is told of the call, not of the sound, so PlayClear is listed although its clip
    // is null.
    EXPECT_EQ(heard, (std::vector<std::string>{"PlayHit", "PlayClear", "PlayPickup"}));

    const auto shots = backend->RequestsOf(Kind::PlayOneShot);
    ASSERT_EQ(shots.size(), 2u) << "the absent clear clip plays nothing";
    // With effects off the request is still made, only at volume 0.
    EXPECT_EQ(shots[0], (AudioRequest{Kind::PlayOneShot, "SeHit", 0.0f}));
    EXPECT_EQ(shots[1].clip, "SePickup");
    EXPECT_TRUE(Music(sound).IsPlaying());
}

TEST_F(SoundControllerTest, ControllerBroughtInByAReloadRemovesItselfAndTheFirstKeepsItsVolumes) {
    UserData::SetMusic(1);
    SoundController& first = LoadGame();
    ASSERT_FLOAT_EQ(Music(first).Volume(), 0.25f);

    // Changed settings reach the volumes only through UpdateVollume, not through a reload.
    UserData::SetMusic(0);
    engine.LoadScene("Game");
    engine.Frame(kSoundFrame);
    engine.Frame(kSoundFrame);

    // By the end of the second frame the newcomer must be gone, and the controller from the first
    // load must still be the Instance.
    EXPECT_EQ(engine.CountObjectsOfType<SoundController>(), 1);
    EXPECT_EQ(SoundController::Instance(), &first);
    EXPECT_FALSE(first.Object().IsDestroyed());
    EXPECT_FLOAT_EQ(Music(first).Volume(), 0.25f);
    EXPECT_TRUE(Music(first).IsPlaying());
    int sounding = 0;
    // The newcomer's source may have sent a Play of its own before it went, so counting requests
    // is not enough. Each voice is asked whether it still plays, and each that does adds 1.
    for (const AudioRequest& play : backend->RequestsOf(Kind::Play)) sounding += backend->IsPlaying(play.voice);
    EXPECT_EQ(sounding, 1) << "only the first controller's music is left playing";
}

TEST_F(SoundControllerTest, FadesMoveTheMusicVolumeWhateverTheSetting) {
    SoundController& sound = LoadGame();
    // The store is fresh, so the music setting is off and the volume starts at 0; the fade raises
    // it all the same.
    sound.FadeInBackground();
    engine.Frame(0.1f);
    engine.Frame(0.1f);
    const float midway = Music(sound).Volume();
    EXPECT_GT(midway, 0.0f);
    EXPECT_LT(midway, 0.125f);
    // These three frames bring the total to 0.5 s, when the fade must have arrived at 0.125, half
    // the normal music volume.
    for (int i = 0; i < 3; ++i) engine.Frame(0.1f);
    EXPECT_FLOAT_EQ(Music(sound).Volume(), 0.125f);

    sound.FadeOutBackground();
    for (int i = 0; i < 5; ++i) engine.Frame(0.1f);
    EXPECT_FLOAT_EQ(Music(sound).Volume(), 0.0f);

    sound.MuteBackground();
    EXPECT_FALSE(Music(sound).IsPlaying());
    sound.ResumeBackground();
    // The second call must add no request: one Play from creation and one from the first resume
    // make the two expected below.
    sound.ResumeBackground();
    EXPECT_TRUE(Music(sound).IsPlaying());
    EXPECT_EQ(backend->RequestsOf(Kind::Play).size(), 2u) << "resuming music that plays does nothing";
}

TEST_F(SoundControllerTest, VibrationNeedsThePhonePlatformAndTheSwitch) {
    struct Case {
        bool android;
        int setting;
        bool vibrates;
    };
    // The setting 2 must count as on just like 1; on a platform other than Android even 1 does
    // nothing.
    const Case cases[] = {{true, 1, true}, {true, 2, true}, {true, 0, false}, {false, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("android " + std::to_string(c.android) + ", VIBRATE " + std::to_string(c.setting));
        auto owned = std::make_unique<HeadlessNativeServices>("com.morbrant.Quorvale");
        // Taken before the move, which leaves owned empty. Replacing the services also ends the
        // use of the fixture's native pointer, so this test keeps to its own reference.
        HeadlessNativeServices& services = *owned;
        Native::SetServices(std::move(owned));
        services.SetAndroid(c.android);
        UserData::SetVibrate(c.setting);
        Vibrate(200);
        EXPECT_EQ(services.Vibrations(), c.vibrates ? std::vector<std::int64_t>{200} : std::vector<std::int64_t>{});
        EXPECT_EQ(services.DefaultVibrations(), 0);
    }
}

TEST_F(SoundControllerTest, RefusedVibrationFallsBackToTheDefaultOne) {
    native->SetAndroid(true);
    ASSERT_EQ(UserData::GetVibrate(), 1) << "a fresh install vibrates";
    native->SetVibratorFails(true);
    Vibrate(50);
    // The refused request is not recorded as a timed vibration; exactly one default vibration
    // takes its place.
    EXPECT_TRUE(native->Vibrations().empty());
    EXPECT_EQ(native->DefaultVibrations(), 1);
}

}  // namespace
}  // namespace quorvale
