/*
 * Checks the easing curves by calling Evaluate with a curve and a progress value. Exact end points
 * are tested for the whole list of curves, known values for a selection, and the symmetry between
 * in, out and in-out forms by families. Evaluate is used as a plain function of its two arguments,
 * so the tests need no setup or order.
 */
#include "platform/timing/Easing.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quorvale {
namespace {

// Written out by hand, since C++ cannot list an enum's values here; a new curve gets the end point
// checks once it is added.
constexpr Ease kAllEases[] = {
    Ease::Linear,    Ease::InSine,    Ease::OutSine,    Ease::InOutSine,    Ease::InQuad,    Ease::OutQuad,
    Ease::InOutQuad, Ease::InCubic,   Ease::OutCubic,   Ease::InOutCubic,   Ease::InQuart,   Ease::OutQuart,
    Ease::InOutQuart, Ease::InQuint,  Ease::OutQuint,   Ease::InOutQuint,   Ease::InExpo,    Ease::OutExpo,
    Ease::InOutExpo, Ease::InCirc,    Ease::OutCirc,    Ease::InOutCirc,    Ease::InBack,    Ease::OutBack,
    Ease::InOutBack, Ease::InElastic, Ease::OutElastic, Ease::InOutElastic, Ease::InBounce,  Ease::OutBounce,
    Ease::InOutBounce,
};

TEST(EasingTest, EveryCurveStartsAtZeroAndEndsExactlyAtOne) {
    for (Ease ease : kAllEases) {
        SCOPED_TRACE(static_cast<int>(ease));
        // Compared exactly, without a tolerance. A bare exponential formula would give 2^-10,
        // about 0.001, at zero, so such a curve needs its ends pinned.
        EXPECT_EQ(Evaluate(ease, 0.0f), 0.0f);
        EXPECT_EQ(Evaluate(ease, 1.0f), 1.0f);
        // Progress outside [0, 1] is clamped.
        EXPECT_EQ(Evaluate(ease, -0.5f), 0.0f);
        EXPECT_EQ(Evaluate(ease, 1.5f), 1.0f);
    }
}

TEST(EasingTest, NamedCurvesFollowTheirStandardShape) {
    const float pi = 3.14159265f;
    struct Case {
        Ease ease;
        float t;
        float expected;
    };
    // The values follow from the usual formulas: InExpo at 0.5 is 2^(5 - 10) = 0.03125, and InCirc
    // at 0.6 is 1 - sqrt(1 - 0.36) = 0.2.
    const Case cases[] = {
        {Ease::Linear, 0.3f, 0.3f},
        {Ease::InSine, 0.5f, 1.0f - std::cos(pi / 4.0f)},
        {Ease::OutSine, 0.5f, std::sin(pi / 4.0f)},
        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InOutQuad, 0.75f, 0.875f},
        {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},
        // The bounce's first arc lands at t = 1/2.75; the second peaks at 0.75.
        {Ease::OutBounce, 1.0f / 2.75f, 1.0f},
        {Ease::OutBounce, 1.5f / 2.75f, 0.75f},
        {Ease::OutBounce, 0.2f, 7.5625f * 0.04f},
        {Ease::InQuart, 0.5f, 0.0625f},
        {Ease::OutQuint, 0.5f, 0.96875f},
        {Ease::InOutCubic, 0.25f, 0.0625f},
        {Ease::InExpo, 0.5f, 0.03125f},
        {Ease::OutExpo, 0.5f, 0.96875f},
        {Ease::InCirc, 0.6f, 0.2f},
        {Ease::OutCirc, 0.4f, 0.8f},
        // The elastic swing's period is 0.3: a quarter period past its start the sine peaks.
        {Ease::OutElastic, 0.15f, 1.0f + std::pow(2.0f, -1.5f)},
        {Ease::InElastic, 0.85f, -std::pow(2.0f, -1.5f)},
        // In-out back overshoots by 1.70158 * 1.525.
        {Ease::InOutBack, 0.25f, 0.25f * (3.5949095f * 0.5f - 2.5949095f) / 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.ease) << " at " << c.t);
        EXPECT_NEAR(Evaluate(c.ease, c.t), c.expected, 1e-5f);
    }
}

// An out curve is its in curve turned half round, and an in-out curve is symmetric about its middle.
TEST(EasingTest, OutMirrorsInAndInOutIsSymmetric) {
    // Each row must keep the order in, out, in-out, because the loop picks the formula by index.
    const Ease families[][3] = {
        {Ease::InSine, Ease::OutSine, Ease::InOutSine},    {Ease::InQuad, Ease::OutQuad, Ease::InOutQuad},
        {Ease::InCubic, Ease::OutCubic, Ease::InOutCubic}, {Ease::InQuart, Ease::OutQuart, Ease::InOutQuart},
        {Ease::InQuint, Ease::OutQuint, Ease::InOutQuint}, {Ease::InExpo, Ease::OutExpo, Ease::InOutExpo},
        {Ease::InCirc, Ease::OutCirc, Ease::InOutCirc},    {Ease::InBack, Ease::OutBack, Ease::InOutBack},
        {Ease::InBounce, Ease::OutBounce, Ease::InOutBounce},
    };
    for (const auto& f : families) {
        // Ten samples from about 0.05 to 0.95, clear of the clamped ends.
        for (float t = 0.05f; t < 1.0f; t += 0.1f) {
            SCOPED_TRACE(testing::Message() << static_cast<int>(f[0]) << " at " << t);
            // For the quadratic at 0.25, out gives 0.4375 and in at 0.75 gives 0.5625, which add
            // up to 1.
            EXPECT_NEAR(Evaluate(f[1], t), 1.0f - Evaluate(f[0], 1.0f - t), 1e-5f);
            EXPECT_NEAR(Evaluate(f[2], t) + Evaluate(f[2], 1.0f - t), 1.0f, 1e-5f);
        }
    }
}

TEST(EasingTest, OutBackOvershootsBeforeSettling) {
    // With the usual 1.70158 constant, out reaches about 1.047 here and in dips to about -0.047,
    // so clamping must apply to the progress and not to the result.
    EXPECT_GT(Evaluate(Ease::OutBack, 0.8f), 1.0f);
    EXPECT_LT(Evaluate(Ease::InBack, 0.2f), 0.0f);
}

}  // namespace
}  // namespace quorvale
