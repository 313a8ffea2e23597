#pragma once
// Draws one lit mesh on its scene object. The unit mesh is scaled by `size`, turned by
// `rotation` and moved by `offset` inside the object, then placed by the object's transform.
#include "platform/render/Material.h"
#include "platform/render/MeshKind.h"
#include "platform/runtime/Component.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

namespace quorvale {

class MeshRenderer : public Component {
public:
    MeshKind mesh = MeshKind::Box;
    glm::vec3 offset{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 size{1.0f};
    // Radius of a rounded box's edges, in the object's units; held within half its smallest side.
    float bevel = 0.08f;
    Material material;
    // Casts a soft round shadow on the floor beneath it.
    bool castsShadow = false;
    bool visible = true;

    // The object's world matrix followed by offset and rotation; size is applied by MeshShape.
    glm::mat4 ModelMatrix() const;
};

}  // namespace quorvale
