#pragma once
// The in-play line (stage, coins left, play time) and the shortcuts of the panels, which act only
// on keys nothing above them took (an overlay, a focused button) and press the panels' own
// buttons only while those can be pressed (shown, settled, enabled): Enter plays from the title,
// Enter goes on to the next stage and R retries on the result panels, R resets in play. Escape is
// back, one level: in play it pauses, on a result panel it goes home, on the stage grid or the
// settings it goes back to the title, on the title it asks whether to exit.
#include "platform/runtime/Behaviour.h"

#include <string>

namespace quorvale {

class ButtonAssisstant;
class Label;
class PauseMenu;

class PlayStatus : public Behaviour {
public:
    Label* StageLabel = nullptr;
    Label* CoinsLabel = nullptr;
    Label* TimeLabel = nullptr;
    // The buttons the keys press; any may be missing.
    ButtonAssisstant* Play = nullptr;
    ButtonAssisstant* Next = nullptr;
    ButtonAssisstant* ClearRetry = nullptr;
    ButtonAssisstant* ClearHome = nullptr;
    ButtonAssisstant* OverRetry = nullptr;
    ButtonAssisstant* OverHome = nullptr;
    ButtonAssisstant* Reset = nullptr;  // in play, R
    PauseMenu* Pause = nullptr;

    void Update() override;

    // The name of the stage played, for the bar and the result: "Stage N" for a shipped stage, the
    // daily stage's day, the name of one of the player's own stages, or what the guest stage is.
    static std::string StageTitle(int stage);

    // Seconds until the clock's text (tenths of a second) next changes while it runs from `seconds`.
    static double SecondsToNextTenth(double seconds);

private:
    void Back();

    int _stagePlayed = 0;
};

}  // namespace quorvale
