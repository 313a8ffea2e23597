#pragma once
// The switches of the settings panel: sound effects, music and vibration. Each shows SpriteOn when
// its setting is 1 and SpriteOff otherwise, and a press stores the other value at once. The click
// sound plays before the setting changes, so turning effects on clicks at the old volume.
#include "screens/ButtonAssisstant.h"

#include <glm/vec2.hpp>

namespace quorvale {

class SettingSwitch : public ButtonAssisstant {
public:
    void Start() override;
    void Update() override;

    // Re-reads the setting and shows the matching look.
    void UpdateSprite();
    int Muted() const { return _muted; }

protected:
    void OnClickButton() override;
    virtual int Read() const = 0;
    virtual void Write(int value) const = 0;
    // After the new value is stored: the sound switches set the volumes again.
    virtual void Changed() const {}

    // The setting's value as last read; 1 = on.
    int _muted = 0;

private:
    glm::vec2 _restSize{0.0f};
};

class SoundButton : public SettingSwitch {
protected:
    int Read() const override;
    void Write(int value) const override;
    void Changed() const override;
};

class MusicButton : public SettingSwitch {
protected:
    int Read() const override;
    void Write(int value) const override;
    void Changed() const override;
};

class VibrateButton : public SettingSwitch {
protected:
    int Read() const override;
    void Write(int value) const override;
};

}  // namespace quorvale
