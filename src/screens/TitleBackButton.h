#pragma once
// Back to the title from the stage selection or the settings.
#include "screens/ButtonAssisstant.h"

namespace quorvale {

class TitleBackButton : public ButtonAssisstant {
protected:
    void OnClickButton() override;
};

}  // namespace quorvale
