/*
 * The switches share one path: a click stores the opposite value, redraws from what Read then
 * returns, and calls Changed. Subclasses supply Read and Write for their own UserData setting, and
 * the sound and music ones also refresh the volumes.
 */
#include "screens/SwitchButtons.h"

#include "audio/SoundController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Sprite.h"
#include "progress/UserData.h"

namespace quorvale {

void SettingSwitch::Start() {
    // Update scales from this size every frame; scaling the current size instead would compound.
    if (_sprite) _restSize = _sprite->size;
    UpdateSprite();
}

void SettingSwitch::Update() {
    // One picture in every state, so hover and press show as a slight grow and shrink.
    if (!_sprite || !_button) return;
    const float scale = _button->IsPressed() ? 0.95f : _button->IsHovered() || _button->IsFocused() ? 1.06f : 1.0f;
    _sprite->size = _restSize * scale;
}

void SettingSwitch::UpdateSprite() {
    _muted = Read();
    const std::string& look = _muted == 1 ? SpriteOn : SpriteOff;
    if (_sprite) {
        _sprite->spriteName = look;
        UpdateButtonSprite(_sprite->spriteName);
    } else {
        UpdateButtonSprite(look);
    }
}

void SettingSwitch::OnClickButton() {
    ButtonAssisstant::OnClickButton();
    // A stored 1 becomes 0, and whatever else is stored becomes 1.
    Write(_muted == 1 ? 0 : 1);
    UpdateSprite();
    // Comes after Write, so the new value is already stored when the volumes are refreshed.
    Changed();
}

namespace {
void UpdateVolumes() {
    if (SoundController* sound = SoundController::Instance()) sound->UpdateVollume();
}
}  // namespace

int SoundButton::Read() const { return UserData::GetSound(); }
void SoundButton::Write(int value) const { UserData::SetSound(value); }
void SoundButton::Changed() const { UpdateVolumes(); }

int MusicButton::Read() const { return UserData::GetMusic(); }
void MusicButton::Write(int value) const { UserData::SetMusic(value); }
void MusicButton::Changed() const { UpdateVolumes(); }

int VibrateButton::Read() const { return UserData::GetVibrate(); }
void VibrateButton::Write(int value) const { UserData::SetVibrate(value); }

}  // namespace quorvale
