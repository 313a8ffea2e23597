#pragma once
// What the play logic asks of the screens above it, at the moments the rules name: switching the
// in-game panels and stepping the tutorial. The game scene fills GameController::Screens with an
// implementation that looks each controller up at the moment of the call.
namespace quorvale {

class PlayScreens {
public:
    virtual ~PlayScreens() = default;
    virtual void ShowGameUI() = 0;
    virtual void ShowTutorial() = 0;
    virtual void ShowClearUI() = 0;
    virtual void ShowGameOverUI() = 0;
    virtual void NextTutorialStep() = 0;
    virtual void HideTutorial() = 0;
};

}  // namespace quorvale
