/*
 * Copies a mesh into GL buffers and draws many instances of it in one call. Upload records the
 * buffers and vertex layout in a vertex array object, so DrawInstances binds just that; Upload
 * must come first, and a GL context must be current throughout.
 */
#include "platform/gl/GlMesh.h"

namespace quorvale {

namespace {
// With a buffer bound, GL takes this pointer argument as a byte offset into it.
const void* At(std::size_t offset) { return reinterpret_cast<const void*>(offset); }
}  // namespace

GlMesh::~GlMesh() {
    if (_ebo) glDeleteBuffers(1, &_ebo);
    if (_vbo) glDeleteBuffers(1, &_vbo);
    if (_vao) glDeleteVertexArrays(1, &_vao);
}

void GlMesh::Upload(const MeshData& data) {
    glGenVertexArrays(1, &_vao);
    glGenBuffers(1, &_vbo);
    glGenBuffers(1, &_ebo);
    glBindVertexArray(_vao);
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                 data.vertices.data(), GL_STATIC_DRAW);
    // The vertex array remembers this binding, so it must already be bound here.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint32_t)),
                 data.indices.data(), GL_STATIC_DRAW);
    const auto stride = static_cast<GLsizei>(sizeof(MeshVertex));
    glEnableVertexAttribArray(kPosition);
    glVertexAttribPointer(kPosition, 3, GL_FLOAT, GL_FALSE, stride, At(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(kNormal);
    glVertexAttribPointer(kNormal, 3, GL_FLOAT, GL_FALSE, stride, At(offsetof(MeshVertex, normal)));
    glEnableVertexAttribArray(kCorner);
    glVertexAttribPointer(kCorner, 3, GL_FLOAT, GL_FALSE, stride, At(offsetof(MeshVertex, corner)));
    glBindVertexArray(0);
    _indexCount = static_cast<GLsizei>(data.indices.size());
}

void GlMesh::DrawInstances(std::size_t count) const {
    glBindVertexArray(_vao);
    // The count is of indices, not triangles: 12 triangles make 36. The null pointer means offset
    // 0 in the index buffer.
    glDrawElementsInstanced(GL_TRIANGLES, _indexCount, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(count));
}

}  // namespace quorvale
