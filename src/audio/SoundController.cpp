/*
 * Plays the effects and the background music through two audio sources and scales their volumes by
 * the user's settings. Start binds the sources and applies the settings; until then the handles
 * are empty and the play and music calls make no sound. Each Play method goes through PlayEffect,
 * and both fades go through FadeBackground. Vibrate stands apart and needs no controller.
 */
#include "audio/SoundController.h"

#include "platform/native/NativeServices.h"
#include "platform/runtime/Engine.h"
#include "progress/UserData.h"

#include <utility>
#include <vector>

namespace quorvale {

void SoundController::SetPlayObserver(std::function<void(std::string_view operation)> observer) {
    s_playObserver = std::move(observer);
}

void SoundController::Awake() {
    KeepOnlyTheFirst(*this);
}

void SoundController::Start() {
    // The order of the sources on the object decides their roles. With fewer than two, the
    // unmatched handle keeps its value and its users test it before use.
    const std::vector<AudioSource*> sources = Object().GetComponents<AudioSource>();
    if (!sources.empty()) bgSource = Handle<AudioSource>(sources[0]);
    if (sources.size() >= 2) seSource = Handle<AudioSource>(sources[1]);
    _isMutedMusic = UserData::GetMusic();
    _isMutedSound = UserData::GetSound();
    UpdateVollume();
}

void SoundController::UpdateVollume() {
    _isMutedMusic = UserData::GetMusic();
    _isMutedSound = UserData::GetSound();
    // The setting is a factor: 1 gives a music volume of 0.25, 0 gives silence without stopping
    // the source.
    if (AudioSource* music = bgSource.Get()) music->SetVolume(static_cast<float>(_isMutedMusic) * kMusicVolume);
    if (AudioSource* effects = seSource.Get()) effects->SetVolume(static_cast<float>(_isMutedSound) * kEffectsVolume);
}

void SoundController::PlayButton() { PlayEffect("PlayButton", SeButton); }
void SoundController::PlayRate() { PlayEffect("PlayRate", SeRate); }
void SoundController::PlayPickup() { PlayEffect("PlayPickup", SePickup); }
void SoundController::PlayClear() { PlayEffect("PlayClear", SeClear); }
void SoundController::PlayPortal() { PlayEffect("PlayPortal", SePortal); }
void SoundController::PlayHit() { PlayEffect("PlayHit", SeHit); }
void SoundController::PlayLose() { PlayEffect("PlayLose", SeLose); }

void SoundController::PlayEffect(std::string_view operation, const std::shared_ptr<const AudioClip>& clip) {
    // The observer is told before the clip and the source are checked, so it also hears of plays
    // that make no sound.
    if (s_playObserver) s_playObserver(operation);
    if (!clip) return;
    if (AudioSource* effects = seSource.Get()) effects->PlayOneShot(*clip);
}

void SoundController::MuteBackground() {
    if (AudioSource* music = bgSource.Get()) music->Stop();
}

void SoundController::ResumeBackground() {
    // Play is called only on a stopped source, so repeated calls do not ask for a restart.
    if (AudioSource* music = bgSource.Get(); music && !music->IsPlaying()) music->Play();
}

void SoundController::FadeInBackground() { FadeBackground(kFadedInMusicVolume); }
// Fading out brings the volume to 0 but does not stop the source, unlike MuteBackground.
void SoundController::FadeOutBackground() { FadeBackground(0.0f); }

void SoundController::FadeBackground(float to) {
    AudioSource* music = bgSource.Get();
    if (!music) return;
    // The tween is keyed on the source, so it ends with it.
    Handle<AudioSource> source = bgSource;
    // Both callbacks capture the Handle, not the raw pointer, and test it on each call: an empty
    // handle reads as volume 0 and sets nothing.
    Engine::Current()->Tweens().TweenFloat(
        music, [source] { return source ? source->Volume() : 0.0f; },
        [source](float volume) {
            if (source) source->SetVolume(volume);
        },
        to, kFadeSeconds);
}

void Vibrate(std::int64_t milliseconds) {
    NativeServices& native = Native::Services();
    if (!native.CanVibrate()) return;
    if (UserData::GetVibrate() == 0) return;
    // The default vibration is the fallback when the timed request returns false.
    if (!native.Vibrate(milliseconds)) native.VibrateDefault();
}

}  // namespace quorvale
