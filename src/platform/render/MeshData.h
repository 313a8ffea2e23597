#pragma once
// A generated mesh as plain vertex and index arrays, ready for any backend to upload.
#include <glm/vec3.hpp>

#include <cstdint>
#include <vector>

namespace quorvale {

// A vertex of a unit mesh. Shapes with rounded parts (rounded boxes, capsules) place their
// vertices by `corner` and `normal` instead of `position`; see MeshShape.
struct MeshVertex {
    glm::vec3 position{0.0f};
    glm::vec3 normal{0.0f, 1.0f, 0.0f};
    glm::vec3 corner{0.0f};
};

// Triangles are counter-clockwise seen from the side their normals face.
struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> indices;
};

}  // namespace quorvale
