#pragma once
// The title's button that opens the stage selection.
#include "screens/ButtonAssisstant.h"

namespace quorvale {

class LevelButton : public ButtonAssisstant {
protected:
    void OnClickButton() override;
};

}  // namespace quorvale
