#include "services/SocialController.h"

#include "platform/native/NativeServices.h"
#include "progress/UserData.h"

#include <fmt/format.h>

namespace quorvale {

int SocialController::StagesCleared() {
    int cleared = 0;
    for (int stage = 1; stage <= UserData::MAX_STAGE; ++stage)
        if (UserData::GetStageIsClear(stage) != 0) ++cleared;
    return cleared;
}

int SocialController::StarsEarned() {
    int stars = 0;
    // A stage's rate reads 1 before it is ever cleared, so only cleared stages count.
    for (int stage = 1; stage <= UserData::MAX_STAGE; ++stage)
        if (UserData::GetStageIsClear(stage) != 0) stars += UserData::GetStageRate(stage);
    return stars;
}

std::string SocialController::StandingText() {
    return fmt::format("Stages cleared: {} of {}\nStars earned: {} of {}", StagesCleared(), UserData::MAX_STAGE,
                       StarsEarned(), 3 * UserData::MAX_STAGE);
}

void SocialController::ShowLeaderboard() {
    Native::Services().ShowAlert("Your standing", StandingText(), "OK", "", "", [](int) {});
}

}  // namespace quorvale
