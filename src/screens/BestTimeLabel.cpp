#include "screens/BestTimeLabel.h"
#include "platform/i18n/Translation.h"

#include "platform/render/Label.h"
#include "progress/StageRecords.h"
#include "puzzle/GameController.h"

#include <fmt/format.h>

namespace quorvale {

void BestTimeLabel::Update() {
    if (_filled || !Text) return;
    const int best = StageRecords::BestTimeMs(Stage);
    if (best <= 0) return;
    _filled = true;
    Text->text = fmt::format(fmt::runtime(Tr("best {}  \u00B7  \u2605\u2605\u2605 \u2264 {} s")), StageRecords::FormatTime(best),
                             GameController::ThreeStarSeconds(Stage));
}

}  // namespace quorvale
