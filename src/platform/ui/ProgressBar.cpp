/*
 * Clamps the bar's value, with NaN and either infinity read as empty.
 */
#include "platform/ui/ProgressBar.h"

#include <algorithm>
#include <cmath>

namespace quorvale {

float ProgressBar::Fraction() const { return std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : 0.0f; }

}  // namespace quorvale
