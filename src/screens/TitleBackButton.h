#pragma once
// Brings the title back onto the strip.
#include "screens/ButtonAssisstant.h"

namespace quorvale {

class TitleBackButton : public ButtonAssisstant {
protected:
    void OnClickButton() override;
};

}  // namespace quorvale
