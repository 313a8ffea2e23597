#pragma once
// The base of the canvas widgets: a box on the 750 × 1334 canvas (origin bottom-left, y up) whose
// centre is the object's world x, y plus `position`, so a sliding panel carries its widgets. Widgets
// draw while their object is active and `visible` is set; a higher layer draws over lower ones, and
// within a layer panels go first, then widgets, then labels.
#include "platform/runtime/Component.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

namespace quorvale {

class Widget : public Component {
public:
    glm::vec2 position{0.0f};
    glm::vec2 size{100.0f, 100.0f};
    int layer = 0;
    bool visible = true;
    // Multiplies the widget's colours (its alpha fades the whole widget).
    glm::vec4 tint{1.0f};

    // The canvas's lists (WidgetList) look for widgets.
    bool Listed() const override { return true; }

    glm::vec2 CanvasCentre() const;
    // Whether a canvas point lies in the widget's box (edges included).
    bool Contains(const glm::vec2& canvas) const;
    // Active, visible and not faded out.
    bool IsShown() const;
};

}  // namespace quorvale
