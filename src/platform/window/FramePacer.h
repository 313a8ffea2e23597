#pragma once
// When the window's loop runs its next frame. While anything moves or waits on the next frame
// (the engine's SecondsUntilDue is 0), or input came in the last `inputHold` seconds, frames come
// at the target rate. Otherwise the board is at rest: frames come only as often as the
// decorations need (spinning coins and pads, the piece breathing: `decorationRate` a second until
// `slowAfter` seconds after the last input, `slowDecorationRate` from then on), or earlier when
// the engine or the input script has something due. After `restAfter` seconds without input the
// decorations stand still: the picture holds, and frames come `restingRate` a second only to keep
// the game's clock, without being drawn; the next input brings everything back.
#include <limits>

namespace quorvale {

class FramePacer {
public:
    static constexpr double kNever = std::numeric_limits<double>::infinity();

    double inputHold = 0.5;
    double slowAfter = 1.0;
    double restAfter = 5.0;
    double decorationRate = 20.0;
    double slowDecorationRate = 4.0;
    double restingRate = 2.0;

    struct Plan {
        // Seconds from the end of this frame to the next one.
        double wait;
        // Whether the loop may sleep on window events until then (false: pace at the target rate).
        bool idle;
        // Whether the next frame, if nothing comes in before it, only keeps the clock: the
        // decorations rest and nothing else is due, so the last picture stands.
        bool hold = false;
    };

    // sinceInput: seconds since the last input; engineDue: the engine's SecondsUntilDue;
    // scriptDue: seconds until the input script's next event.
    Plan Next(double sinceInput, double engineDue, double scriptDue, int targetRate) const;
    // Whether decorations stand still in a frame run this long after the last input.
    bool DecorationsRest(double sinceInput) const { return sinceInput >= restAfter; }
};

}  // namespace quorvale
