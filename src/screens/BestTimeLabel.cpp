#include "screens/BestTimeLabel.h"
#include "platform/i18n/Translation.h"

#include "platform/render/Label.h"
#include "progress/StageRecords.h"
#include "puzzle/GameController.h"
#include "services/SocialController.h"

#include <fmt/format.h>

namespace quorvale {

void BestTimeLabel::Update() {
    if (_filled || !Text) return;
    if (GameController::PlaysGuestStage()) {
        FillForGuest();
        return;
    }
    const int best = StageRecords::BestTimeMs(Stage);
    if (best <= 0) return;
    _filled = true;
    Text->text = fmt::format(fmt::runtime(Tr("best {}  \u00B7  \u2605\u2605\u2605 \u2264 {} s")), StageRecords::FormatTime(best),
                             GameController::ThreeStarSeconds(Stage));
}

void BestTimeLabel::FillForGuest() {
    // A guest stage has the base star limits, and a best time only as the daily stage of its day
    // or as one of the player's own stages; the shipped stage's best is not its.
    const int threeStars = GameController::ThreeStarSeconds(1);
    if (const std::string day = GameController::GuestDay(); !day.empty()) {
        SocialController* social = SocialController::Instance();
        const auto best = social ? social->BestDailyTime(day) : std::nullopt;
        if (!best) return;
        Text->text = fmt::format(fmt::runtime(Tr("best of the day {}  \u00B7  \u2605\u2605\u2605 \u2264 {} s")),
                                 StageRecords::FormatTime(static_cast<int>(*best * 1000.0 + 0.5)), threeStars);
    } else if (!GameController::GuestRecord().empty()) {
        const int best = StageRecords::CustomBestTimeMs(GameController::GuestRecord());
        if (best <= 0) return;
        Text->text = fmt::format(fmt::runtime(Tr("best {}  \u00B7  \u2605\u2605\u2605 \u2264 {} s")),
                                 StageRecords::FormatTime(best), threeStars);
    }
    _filled = true;
}

}  // namespace quorvale
