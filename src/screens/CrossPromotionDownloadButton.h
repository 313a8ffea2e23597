#pragma once
// The tappable part of the cross-promotion banner: logs the click and opens the promoted app's
// store page.
#include "screens/ButtonAssisstant.h"

namespace quorvale {

class CrossPromotionDownloadButton : public ButtonAssisstant {
protected:
    void OnClickButton() override;
};

}  // namespace quorvale
