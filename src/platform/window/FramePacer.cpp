#include "platform/window/FramePacer.h"

#include <algorithm>

namespace quorvale {

FramePacer::Plan FramePacer::Next(double sinceInput, double engineDue, double scriptDue, int targetRate) const {
    const double period = 1.0 / (targetRate > 0 ? targetRate : 60);
    if (engineDue <= 0.0 || sinceInput < inputHold) return {period, false};
    const bool resting = DecorationsRest(sinceInput);
    const double beat = 1.0 / (resting ? restingRate : decorationRate);
    // Decorations stop at the first frame past restAfter.
    const double untilRest = resting ? kNever : restAfter - sinceInput;
    const double wait = std::max(period, std::min({beat, engineDue, scriptDue, untilRest}));
    return {wait, wait > period};
}

}  // namespace quorvale
