#pragma once
// A horizontal bar filled from the left to `value` (0 to 1) of its width: a rounded track and a
// rounded fill.
#include "platform/ui/Widget.h"

namespace quorvale {

class ProgressBar : public Widget {
public:
    float value = 0.0f;
    glm::vec4 trackColor{0.86f, 0.88f, 0.93f, 1.0f};
    glm::vec4 fillColor{0.35f, 0.55f, 0.86f, 1.0f};

    // The value clamped to 0..1.
    float Fraction() const;
};

}  // namespace quorvale
