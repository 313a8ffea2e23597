#include "platform/timing/Easing.h"

#include <cmath>
#include <numbers>

namespace quorvale {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// The overshoot of the back curves (about 10 %), and its larger value for the in-out curve.
constexpr float kBack = 1.70158f;
constexpr float kBackInOut = kBack * 1.525f;

float OutBounce(float t) {
    if (t < 1.0f / 2.75f) return 7.5625f * t * t;
    if (t < 2.0f / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}

// An elastic swing of period `period` around the end, decaying as 2^(-10 u); u counts back from it.
float Elastic(float u, float period) {
    return std::pow(2.0f, -10.0f * u) * std::sin((u - period / 4.0f) * (2.0f * kPi) / period);
}

// The first half of an in-out curve runs `in` over twice the speed; the second mirrors it.
template <class In>
float InOut(In in, float t) {
    return t < 0.5f ? in(2.0f * t) / 2.0f : 1.0f - in(2.0f - 2.0f * t) / 2.0f;
}

float InQuad(float t) { return t * t; }
float InCubic(float t) { return t * t * t; }
float InQuart(float t) { return t * t * t * t; }
float InQuint(float t) { return t * t * t * t * t; }
float InSine(float t) { return 1.0f - std::cos(t * kPi / 2.0f); }
float InExpo(float t) { return std::pow(2.0f, 10.0f * (t - 1.0f)); }
float InCirc(float t) { return 1.0f - std::sqrt(1.0f - t * t); }
float InBackWith(float t, float s) { return t * t * ((s + 1.0f) * t - s); }
float InBounce(float t) { return 1.0f - OutBounce(1.0f - t); }

// Out curves are the in curves turned half round: out(t) = 1 - in(1 - t).
template <class In>
float Out(In in, float t) {
    return 1.0f - in(1.0f - t);
}

}  // namespace

float Evaluate(Ease ease, float t) {
    // Callers rely on exact ends, which sinf and powf only approximate.
    if (!(t > 0.0f)) {
        return 0.0f;
    }
    if (t >= 1.0f) {
        return 1.0f;
    }
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InSine: return InSine(t);
        case Ease::OutSine: return std::sin(t * kPi / 2.0f);
        case Ease::InOutSine: return (1.0f - std::cos(kPi * t)) / 2.0f;
        case Ease::InQuad: return InQuad(t);
        case Ease::OutQuad: return Out(InQuad, t);
        case Ease::InOutQuad: return InOut(InQuad, t);
        case Ease::InCubic: return InCubic(t);
        case Ease::OutCubic: return Out(InCubic, t);
        case Ease::InOutCubic: return InOut(InCubic, t);
        case Ease::InQuart: return InQuart(t);
        case Ease::OutQuart: return Out(InQuart, t);
        case Ease::InOutQuart: return InOut(InQuart, t);
        case Ease::InQuint: return InQuint(t);
        case Ease::OutQuint: return Out(InQuint, t);
        case Ease::InOutQuint: return InOut(InQuint, t);
        case Ease::InExpo: return InExpo(t);
        case Ease::OutExpo: return 1.0f - std::pow(2.0f, -10.0f * t);
        case Ease::InOutExpo: return InOut(InExpo, t);
        case Ease::InCirc: return InCirc(t);
        case Ease::OutCirc: return Out(InCirc, t);
        case Ease::InOutCirc: return InOut(InCirc, t);
        case Ease::InBack: return InBackWith(t, kBack);
        case Ease::OutBack: return 1.0f - InBackWith(1.0f - t, kBack);
        case Ease::InOutBack: return InOut([](float u) { return InBackWith(u, kBackInOut); }, t);
        case Ease::InElastic: return -Elastic(1.0f - t, 0.3f);
        case Ease::OutElastic: return 1.0f + Elastic(t, 0.3f);
        case Ease::InOutElastic:
            return t < 0.5f ? -Elastic(1.0f - 2.0f * t, 0.45f) / 2.0f : 1.0f + Elastic(2.0f * t - 1.0f, 0.45f) / 2.0f;
        case Ease::InBounce: return InBounce(t);
        case Ease::OutBounce: return OutBounce(t);
        case Ease::InOutBounce: return InOut(InBounce, t);
    }
    return t;
}

}  // namespace quorvale
