#pragma once
// Buttons that show one picture in every state (stage tiles, page arrows) still answer the mouse:
// their picture darkens a little under the pointer and more while held.
#include "platform/ui/Button.h"
#include "platform/ui/Sprite.h"

namespace quorvale {

inline void ShadeByState(const Button* button, Sprite* sprite) {
    if (!button || !sprite) return;
    const float shade = button->IsPressed() ? 0.84f : button->IsHovered() ? 0.93f : 1.0f;
    sprite->tint = {shade, shade, shade, sprite->tint.a};
}

}  // namespace quorvale
