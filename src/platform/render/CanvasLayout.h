#pragma once
// The UI canvas: 750 × 1334 units, origin bottom-left, y up, scaled uniformly to fit the screen
// and centred on it, so all of it stays visible in any window shape.
#include <glm/vec2.hpp>

namespace quorvale {

class CanvasLayout {
public:
    static constexpr float kWidth = 750.0f;
    static constexpr float kHeight = 1334.0f;
    // Canvas layers below this one hold the panel strip (panels side by side, 750 units apart):
    // they are drawn inside the canvas's column only, so a wide window shows none of the panels
    // beside the one in view. Overlays, ads and dialogs above them may dim the whole window.
    static constexpr int kColumnLayers = 4;

    // A screen of the given size in any unit (points for input, pixels for drawing).
    CanvasLayout(float screenWidth, float screenHeight);

    // Screen units per canvas unit.
    float Scale() const { return _scale; }
    glm::vec2 ToScreen(const glm::vec2& canvas) const { return _origin + canvas * _scale; }
    glm::vec2 ToCanvas(const glm::vec2& screen) const { return (screen - _origin) / _scale; }

private:
    float _scale;
    glm::vec2 _origin;
};

}  // namespace quorvale
