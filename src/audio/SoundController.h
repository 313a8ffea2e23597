#pragma once
// The game's sound effects and music, their two volumes, and the vibration request. One controller
// lives from the first scene that holds it to the end of the run; a copy brought in by a reloaded
// scene removes itself.
#include "platform/runtime/Singleton.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/runtime/Handle.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

namespace quorvale {

class SoundController : public Singleton<SoundController> {
public:
    static constexpr float kMusicVolume = 0.25f;
    static constexpr float kEffectsVolume = 0.15f;
    static constexpr float kFadedInMusicVolume = 0.125f;
    static constexpr float kFadeSeconds = 0.25f;

    // The effect clips; an absent one makes its play operation silent.
    std::shared_ptr<const AudioClip> SeButton;
    std::shared_ptr<const AudioClip> SeRate;
    std::shared_ptr<const AudioClip> SePickup;
    std::shared_ptr<const AudioClip> SeClear;
    std::shared_ptr<const AudioClip> SePortal;
    std::shared_ptr<const AudioClip> SeHit;
    std::shared_ptr<const AudioClip> SeLose;

    // Told the name of every play operation called ("PlayHit", "PlayPickup", ...), whether or not
    // anything is heard; null removes it. Lets tools list the sounds of a run.
    static void SetPlayObserver(std::function<void(std::string_view operation)> observer);

    void Awake() override;
    void Start() override;

    // Re-reads the music and sound settings and sets the music and effects volumes from them.
    void UpdateVollume();

    void PlayButton();
    void PlayRate();
    void PlayPickup();
    void PlayClear();
    void PlayPortal();
    void PlayHit();
    void PlayLose();

    // These act on the music source whatever the music setting is.
    void MuteBackground();
    void ResumeBackground();
    void FadeInBackground();
    void FadeOutBackground();

private:
    void PlayEffect(std::string_view operation, const std::shared_ptr<const AudioClip>& clip);
    void FadeBackground(float to);

    // The first and second audio sources of the controller's object.
    Handle<AudioSource> bgSource;
    Handle<AudioSource> seSource;
    // The raw setting values: 1 means audible, despite the names.
    int _isMutedMusic = 1;
    int _isMutedSound = 1;

    static inline std::function<void(std::string_view)> s_playObserver;
};

// Vibrates the device for the duration, on the phone platform and while the vibration switch is on;
// otherwise does nothing. Never reports a failure.
void Vibrate(std::int64_t milliseconds);

}  // namespace quorvale
