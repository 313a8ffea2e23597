#pragma once
// Game-wide numbers, fixed at compile time.
#include "core/Stage.h"
#include "platform/timing/Easing.h"
#include "puzzle/Rules.h"

namespace quorvale {

struct Constants {
    // The last stage.
    static constexpr int MAX_STAGE = STAGE_COUNT;
    // Seconds per unit of a pushed rock's slide, and the easing of that slide.
    static constexpr float BOX_SLIDE_DURATION = static_cast<float>(Rules::ROCK_SECONDS_PER_UNIT);
    static constexpr Ease BOX_SLIDE_ANIMATION = Ease::InSine;
    // Seconds of play within which a clear earns three, two and one stars.
    static constexpr int STAR_3_THRESHOLD = 15;
    static constexpr int STAR_2_THRESHOLD = 30;
    static constexpr int STAR_1_THRESHOLD = 45;
};

}  // namespace quorvale
