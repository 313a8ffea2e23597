/*
 * Turns the time since the last input and the next due times into one plan: how long to wait, and
 * whether to sleep or hold the picture.
 */
#include "platform/window/FramePacer.h"

#include <algorithm>

namespace quorvale {

FramePacer::Plan FramePacer::Next(double sinceInput, double engineDue, double scriptDue, int targetRate) const {
    const double period = 1.0 / (targetRate > 0 ? targetRate : 60);
    if (engineDue <= 0.0 || sinceInput < inputHold) return {period, false};
    const bool resting = DecorationsRest(sinceInput);
    const double rate = resting ? restingRate : sinceInput < slowAfter ? decorationRate : slowDecorationRate;
    const double beat = 1.0 / rate;
    // Decorations stop at the first frame past restAfter.
    const double untilRest = resting ? kNever : restAfter - sinceInput;
    // Two seconds after input with nothing due, the beat is 1/4 s, giving a 0.25 s wait.
    const double wait = std::max(period, std::min({beat, engineDue, scriptDue, untilRest}));
    const bool hold = resting && beat <= engineDue && beat <= scriptDue;
    return {wait, wait > period, hold};
}

}  // namespace quorvale
