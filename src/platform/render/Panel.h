#pragma once
// A rounded, usually translucent rectangle on the canvas, drawn behind every label of its layer. Its centre
// is the object's world x, y plus `position`, in canvas units like a Label's anchor.
#include "platform/runtime/Component.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

namespace quorvale {

class Panel : public Component {
public:
    glm::vec2 position{0.0f};
    glm::vec2 size{300.0f, 100.0f};
    float cornerRadius = 24.0f;
    glm::vec4 color{0.0f, 0.0f, 0.0f, 0.35f};
    // Canvas layer: a higher layer draws over every panel and label of the lower ones.
    int layer = 0;

    glm::vec2 CanvasCentre() const;
};

}  // namespace quorvale
