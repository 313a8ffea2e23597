/*
 * Writes the attempt's time when the panel is first enabled and, on a clear, starts a timed
 * routine that steps the picture up star by star; disabling the panel stops it.
 */
#include "screens/EndingController.h"

#include "audio/SoundController.h"
#include "platform/render/Label.h"
#include "platform/timing/Routine.h"
#include "platform/ui/Sprite.h"
#include "progress/UserData.h"

#include <fmt/format.h>

namespace quorvale {

std::string EndingController::TimeText(float seconds) { return fmt::format("{:.3f}", seconds); }

std::string EndingController::RatingSprite(int stars) { return fmt::format("ending_rate_{}", stars); }

void EndingController::OnEnable() {
    // Once per panel in a scene: the panel's first activation.
    if (_shown) return;
    _shown = true;
    if (TimerLabel) TimerLabel->text = TimeText(UserData::PlayTime);
    if (IsClear) StartRoutine(ShowRating());
}

void EndingController::OnDisable() { StopAllRoutines(); }

Routine EndingController::ShowRating() {
    co_await Seconds(kFirstWait);
    // With a rating of 3 the picture changes about 0.75, 1.0 and 1.25 seconds after the start; a
    // rating of 0 changes nothing.
    for (int i = 1; i <= UserData::Rating; ++i) {
        co_await Seconds(kStepWait);
        Vibrate(kStarVibration);
        if (SoundController* sound = SoundController::Instance()) sound->PlayRate();
        if (Rating) Rating->spriteName = RatingSprite(i);
    }
}

}  // namespace quorvale
