/*
 * Reaches the transform through the owning object, so the component must be attached first.
 */
#include "platform/runtime/Component.h"

#include "platform/runtime/SceneObject.h"

namespace quorvale {

Transform& Component::GetTransform() const { return _object->GetTransform(); }

}  // namespace quorvale
