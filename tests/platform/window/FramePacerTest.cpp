/*
 * Feeds a table of timings to FramePacer::Next at 60 frames a second and compares the wait, idle
 * and hold of the returned plan. Each row gives the seconds since input and until the engine and
 * the script are due, with kNever for nothing due. The threshold of rest is then checked directly
 * through DecorationsRest.
 */
#include "platform/window/FramePacer.h"

#include <gtest/gtest.h>

namespace quorvale {
namespace {

TEST(FramePacerTest, WaitsOnlyWhenNothingIsDueAndNoInputIsFresh) {
    constexpr double never = FramePacer::kNever;
    constexpr double frame = 1.0 / 60.0;
    struct Case {
        const char* what;
        double sinceInput, engineDue, scriptDue;
        double wait;
        bool idle;
        bool hold;
    };
    // Rest begins at 5 seconds and cuts a beat short: at 4.96 the wait is 5.0 - 4.96 = 0.04, not
    // 1/4. At 4.99 the 0.01 left is under a frame, so a plain frame results.
    const Case cases[] = {
        {"something moves", 10.0, 0.0, never, frame, false, false},
        {"input just now", 0.1, never, never, frame, false, false},
        {"at rest: the decorations' beat", 0.8, never, never, 1.0 / 20.0, true, false},
        {"at rest a while: the slower beat", 2.0, never, never, 1.0 / 4.0, true, false},
        {"a sequence due sooner than the beat", 0.8, 0.03, never, 0.03, true, false},
        {"a due time under a frame keeps the frame", 0.8, 0.001, never, frame, false, false},
        {"a script event due", 0.8, never, 0.02, 0.02, true, false},
        {"resting: the slow beat holds the picture", 6.0, never, never, 0.5, true, true},
        {"resting, a sequence due: drawn", 6.0, 0.2, never, 0.2, true, false},
        {"resting, a script event due: drawn", 6.0, never, 0.3, 0.3, true, false},
        {"the beat stops at the start of rest", 4.99, never, never, frame, false, false},
        {"just before rest", 4.96, never, never, 0.04, true, false},
    };
    const FramePacer pacer;
    for (const Case& c : cases) {
        const FramePacer::Plan plan = pacer.Next(c.sinceInput, c.engineDue, c.scriptDue, 60);
        EXPECT_NEAR(plan.wait, c.wait, 1e-9) << c.what;
        EXPECT_EQ(plan.idle, c.idle) << c.what;
        EXPECT_EQ(plan.hold, c.hold) << c.what;
    }
    EXPECT_FALSE(pacer.DecorationsRest(4.9));
    EXPECT_TRUE(pacer.DecorationsRest(5.0));
}

}  // namespace
}  // namespace quorvale
