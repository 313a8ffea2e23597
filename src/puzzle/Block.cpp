/*
 * Switches the block's object off when it touches something tagged DestroyTrigger; other contacts
 * do nothing.
 */
#include "puzzle/Block.h"

#include "platform/physics/Contact.h"
#include "platform/runtime/SceneObject.h"
#include "puzzle/Tags.h"

namespace quorvale {

void Block::OnContactBegin(const Contact& contact) {
    if (contact.otherTag == Tags::DestroyTrigger) Object().SetActive(false);
}

}  // namespace quorvale
