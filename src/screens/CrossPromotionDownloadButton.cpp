/*
 * Forwards the button's click to CrossPromotion, which handles the promoted app.
 */
#include "screens/CrossPromotionDownloadButton.h"

#include "services/CrossPromotion.h"

namespace quorvale {

void CrossPromotionDownloadButton::OnClickButton() { CrossPromotion::OpenPromotedApp(); }

}  // namespace quorvale
