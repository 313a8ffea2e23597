/*
 * Makes today's daily stage on a click, installs it as the guest stage and loads the game scene. A
 * weak reference to that stage is kept; IsPlayedFromGrid compares it with the current guest stage,
 * and Leave uses the answer to end only a run that began here. SetMaker has to supply the
 * generator before a click can succeed.
 */
#include "screens/DailyStageButton.h"

#include "platform/i18n/Translation.h"
#include "platform/log/Log.h"
#include "platform/native/NativeServices.h"
#include "platform/ui/Button.h"
#include "progress/UserData.h"
#include "puzzle/GameController.h"
#include "screens/SceneNames.h"
#include "screens/SceneNavigator.h"
#include "services/DailyDate.h"
#include "services/SocialController.h"

#include <fmt/format.h>

namespace quorvale {

namespace {

DailyStageButton::Maker& TheMaker() {
    static DailyStageButton::Maker maker;
    return maker;
}

// The stage chosen on the grid, held weakly: another guest stage set since is not it.
std::weak_ptr<const StageDataObject>& FromGrid() {
    static std::weak_ptr<const StageDataObject> stage;
    return stage;
}

}  // namespace

void DailyStageButton::SetMaker(Maker maker) { TheMaker() = std::move(maker); }

void DailyStageButton::Start() {
    const std::string today = DailyDate::Today();
    SocialController* social = SocialController::Instance();
    // Without a SocialController or a best time for today, the text shows just the day.
    const auto best = social ? social->BestDailyTime(today) : std::nullopt;
    const std::string text =
        best ? fmt::format(fmt::runtime(Tr("{} \u00b7 best {:.2f} s")), DailyDate::Title(today), *best)
             : fmt::format(fmt::runtime(Tr("Daily stage \u00b7 {}")), DailyDate::Shown(today));
    if (_button) _button->text = text;
}

bool DailyStageButton::IsPlayedFromGrid() {
    const auto stage = FromGrid().lock();
    // The very same object is required, so a guest stage installed by other means does not count.
    return stage && stage == GameController::CurrentGuestStage();
}

bool DailyStageButton::Leave() {
    if (!IsPlayedFromGrid()) return false;
    GameController::SetGuestStage(nullptr);
    GameController::SetGuestDay("");
    FromGrid().reset();
    return true;
}

void DailyStageButton::OnClickButton() {
    // The day is read once, so the stage, its record day and the error text agree even across
    // midnight.
    const std::string today = DailyDate::Today();
    // Stands as the reason when no maker is set; a maker that is set can overwrite it.
    std::string error = "the game was built without the stage generator";
    const auto stage = TheMaker() ? TheMaker()(today, error) : nullptr;
    if (!stage) {
        Log::Error("The daily stage of {} cannot be made: {}", today, error);
        Native::Services().ShowNotice(fmt::format(fmt::runtime(Tr("Today's stage could not be made: {}")), error));
        return;
    }
    GameController::SetGuestStage(stage);
    GameController::SetGuestDay(today);
    GameController::SetGuestRecord("");
    FromGrid() = stage;
    UserData::ShowTitle = false;
    if (SceneNavigator* navigator = SceneNavigator::Instance()) navigator->LoadScene(SceneNames::Game);
}

}  // namespace quorvale
