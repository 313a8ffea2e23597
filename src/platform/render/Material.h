#pragma once
// How a mesh's surface looks: its colour (alpha below 1 draws it blended), a glow added after
// lighting, the tightness of its highlight, and whether lighting applies at all.
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace quorvale {

struct Material {
    glm::vec4 color{0.8f, 0.8f, 0.8f, 1.0f};
    glm::vec3 emission{0.0f};
    float shininess = 32.0f;
    bool unlit = false;

    bool IsTransparent() const { return color.a < 1.0f; }
};

}  // namespace quorvale
