#include "platform/render/MeshShape.h"

#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include <algorithm>

namespace quorvale {

namespace {
// Keeps the normal's division finite for flat shapes with a zero side.
constexpr float kMinimumExtent = 1e-4f;
}  // namespace

MeshShape MeshShape::For(MeshKind kind, const glm::vec3& size, float bevelRadius) {
    MeshShape shape;
    shape.size = glm::abs(size);
    const glm::vec3 half = shape.size * 0.5f;
    switch (kind) {
        case MeshKind::RoundedBox: {
            const float r = std::clamp(bevelRadius, 0.0f, std::min({half.x, half.y, half.z}));
            shape.bevel = glm::vec3(r);
            shape.normalScale = glm::vec3(1.0f);
            break;
        }
        case MeshKind::Capsule: {
            // Round ends as wide as the narrower horizontal side, no taller than the capsule.
            const float r = std::min({half.x, half.z, half.y});
            shape.bevel = {half.x, r, half.z};
            shape.normalScale = glm::max(shape.bevel, glm::vec3(kMinimumExtent));
            break;
        }
        default:
            shape.normalScale = glm::max(shape.size, glm::vec3(kMinimumExtent));
            break;
    }
    return shape;
}

glm::vec3 MeshShape::Position(const MeshVertex& vertex) const {
    return vertex.position * size + vertex.corner * (size * 0.5f - bevel) + vertex.normal * bevel;
}

glm::vec3 MeshShape::Normal(const MeshVertex& vertex) const { return glm::normalize(vertex.normal / normalScale); }

}  // namespace quorvale
