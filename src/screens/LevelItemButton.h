#pragma once
// One stage of the stage selection: its tile tells locked, open or current apart, a label shows
// the stage number and a star badge the stars of a cleared stage. A locked stage's button is
// disabled; choosing an open one makes it current and brings up the loading panel.
#include "screens/ButtonAssisstant.h"

namespace quorvale {

class Label;
class Sprite;

class LevelItemButton : public ButtonAssisstant {
public:
    // The star badge; shown only for cleared stages.
    Sprite* Rate = nullptr;
    // The best clear time and the three-star limit of a cleared stage, and the bulb of one cleared
    // after a hint.
    Label* Best = nullptr;
    Label* Limit = nullptr;
    Sprite* Hinted = nullptr;

    // The label showing the stage number; without one, the first label on the button or its
    // children is used.
    void SetLevelLabel(Label* label) { _levelLbl = label; }
    Label* LevelLabel() const { return _levelLbl; }

    // Makes the button stand for stage `level` and draws its state from the progress store.
    void UpdateValue(int level);

    int Level() const { return _level; }
    int Status() const { return _status; }

    void LateUpdate() override;

protected:
    void OnClickButton() override;

private:
    Label* _levelLbl = nullptr;
    int _status = 0;
    int _level = 0;
};

}  // namespace quorvale
