/*
 * Composes the model matrix so that a vertex is turned first, then offset, then placed by the
 * object's world transform.
 */
#include "platform/render/MeshRenderer.h"

#include "platform/runtime/Transform.h"

#include <glm/gtc/matrix_transform.hpp>

namespace quorvale {

glm::mat4 MeshRenderer::ModelMatrix() const {
    return glm::translate(GetTransform().LocalToWorld(), offset) * glm::mat4_cast(rotation);
}

}  // namespace quorvale
