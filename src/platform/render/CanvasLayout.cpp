/*
 * Fits the canvas into a screen by its tighter axis.
 */
#include "platform/render/CanvasLayout.h"

#include <algorithm>

namespace quorvale {

CanvasLayout::CanvasLayout(float screenWidth, float screenHeight) {
    // A zero-sized screen would give a zero scale, and ToCanvas divides by it.
    const float width = std::max(screenWidth, 1.0f);
    const float height = std::max(screenHeight, 1.0f);
    _scale = std::min(width / kWidth, height / kHeight);
    _origin = glm::vec2(width - kWidth * _scale, height - kHeight * _scale) * 0.5f;
}

}  // namespace quorvale
