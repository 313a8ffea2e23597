#pragma once
// The in-play line (stage, coins left, play time) and the keys of the panels: Enter plays from the
// title, Enter goes on to the next stage and R retries on the result panels. The keys press the
// panels' own buttons, so a key and a click do the same. While no move is being played, the arrow
// keys move the canvas's focus between buttons.
#include "platform/runtime/Behaviour.h"

#include <string>

namespace quorvale {

class ButtonAssisstant;
class Label;

class PlayStatus : public Behaviour {
public:
    Label* StageLabel = nullptr;
    Label* CoinsLabel = nullptr;
    Label* TimeLabel = nullptr;
    // The buttons the keys press; any may be missing.
    ButtonAssisstant* Play = nullptr;
    ButtonAssisstant* Next = nullptr;
    ButtonAssisstant* ClearRetry = nullptr;
    ButtonAssisstant* OverRetry = nullptr;
    ButtonAssisstant* Reset = nullptr;  // in play, R

    void Update() override;

private:
    int _stagePlayed = 0;
};

}  // namespace quorvale
