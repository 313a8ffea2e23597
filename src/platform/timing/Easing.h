#pragma once
// Easing curves by their standard names, mapping a tween's linear progress to eased progress.
namespace quorvale {

enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
};

// Eased progress for linear progress t; t is clamped to [0, 1], and the ends map exactly to 0 and 1.
// Back and elastic curves leave [0, 1] in between.
float Evaluate(Ease ease, float t);

}  // namespace quorvale
