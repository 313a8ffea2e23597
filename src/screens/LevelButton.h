#pragma once
// Brings the stage selection in from the right.
#include "screens/ButtonAssisstant.h"

namespace quorvale {

class LevelButton : public ButtonAssisstant {
protected:
    void OnClickButton() override;
};

}  // namespace quorvale
