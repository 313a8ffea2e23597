#pragma once
// A mesh uploaded to the GPU: one vertex array with interleaved position, normal and corner,
// drawn instanced: what differs between the objects using it comes per instance from a uniform
// block.
#include "platform/render/MeshData.h"

#include "platform/gl/GlApi.h"
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstddef>
#include <cstdint>

namespace quorvale {

// One object's draw of a mesh, as the mesh shader reads it from a uniform block by instance
// (std140 layout, padded to 256 bytes so any batch may start on a buffer offset GL accepts).
// A uniform block keeps the per-vertex work of a software rasteriser low, where per-instance
// vertex attributes would be fetched again for every vertex.
struct GlMeshInstance {
    glm::mat4 model{1.0f};
    glm::vec4 normalMatrix[3] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};  // columns
    glm::vec4 size{1.0f};
    glm::vec4 bevel{0.0f};
    glm::vec4 normalScale{1.0f};
    glm::vec4 color{1.0f};
    glm::vec4 emission{0.0f};  // rgb glow; w the shininess, negative for an unlit material
    glm::vec4 padding[4] = {};
};
static_assert(sizeof(GlMeshInstance) == 256, "instances are 256 bytes of std140 data");

class GlMesh {
public:
    // Attribute locations the mesh shader declares.
    static constexpr GLuint kPosition = 0, kNormal = 1, kCorner = 2;

    GlMesh() = default;
    ~GlMesh();
    GlMesh(const GlMesh&) = delete;
    GlMesh& operator=(const GlMesh&) = delete;

    void Upload(const MeshData& data);
    // Draws `count` instances of the mesh.
    void DrawInstances(std::size_t count) const;

private:
    GLuint _vao = 0, _vbo = 0, _ebo = 0;
    GLsizei _indexCount = 0;
};

}  // namespace quorvale
