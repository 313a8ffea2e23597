#pragma once
// A line (or lines, split at '\n') of UI text on the canvas, drawn over the 3D scene while its
// object is active. The anchor is the object's world x, y (UI objects live in canvas units, so
// a sliding panel carries its labels) plus `position`; text is centred on it vertically and
// placed by `alignment` horizontally.
#include "platform/runtime/Component.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <string>

namespace quorvale {

enum class TextAlignment { Left, Centre, Right };

class Label : public Component {
public:
    std::string text;
    glm::vec2 position{0.0f};
    // Font size in canvas units.
    float size = 40.0f;
    glm::vec4 color{1.0f};
    TextAlignment alignment = TextAlignment::Centre;
    bool bold = true;
    // Wraps words onto new lines past this width in canvas units; 0 breaks only at '\n'.
    float wrapWidth = 0.0f;
    // When set, the text is fitted into a box of this size around the anchor: wrapped at spaces,
    // and shrunk when wrapping is not enough (see TextFit).
    glm::vec2 box{0.0f};
    // Canvas layer, as a Panel's: a higher layer draws over the lower ones.
    int layer = 0;

    glm::vec2 CanvasAnchor() const;
};

}  // namespace quorvale
