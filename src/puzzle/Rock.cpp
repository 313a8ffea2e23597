/*
 * Deactivates its object on contact with a collider tagged DestroyTrigger; other contacts change
 * nothing.
 */
#include "puzzle/Rock.h"

#include "platform/physics/Contact.h"
#include "platform/runtime/SceneObject.h"

namespace quorvale {

void Rock::OnContactBegin(const Contact& contact) {
    if (contact.otherTag == "DestroyTrigger") Object().SetActive(false);
}

}  // namespace quorvale
