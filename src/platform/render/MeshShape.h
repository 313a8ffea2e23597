#pragma once
// Places a unit mesh's vertices at a size. The renderer's vertex shader applies the same formula:
//     local  = position * size + corner * (size / 2 - bevel) + normal * bevel
//     normal = normalize(normal / normalScale)
// Plain meshes scale by size; a rounded box keeps round edges of one radius whatever its size; a
// capsule keeps round ends as wide as its body.
#include "platform/render/MeshData.h"
#include "platform/render/MeshKind.h"

#include <glm/vec3.hpp>

namespace quorvale {

struct MeshShape {
    glm::vec3 size{1.0f};
    glm::vec3 bevel{0.0f};
    glm::vec3 normalScale{1.0f};

    // The shape of a mesh kind at a size; bevelRadius applies to rounded boxes and is held
    // within half the smallest side.
    static MeshShape For(MeshKind kind, const glm::vec3& size, float bevelRadius);

    glm::vec3 Position(const MeshVertex& vertex) const;
    glm::vec3 Normal(const MeshVertex& vertex) const;
};

}  // namespace quorvale
