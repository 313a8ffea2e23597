#pragma once
// Connects the play logic to the panels and the tutorial of the game scene.
#include "puzzle/PlayScreens.h"

namespace quorvale {

class ScreensLink : public PlayScreens {
public:
    void ShowGameUI() override;
    void ShowTutorial() override;
    void ShowClearUI() override;
    void ShowGameOverUI() override;
    void NextTutorialStep() override;
    void HideTutorial() override;
};

}  // namespace quorvale
