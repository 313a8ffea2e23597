#pragma once
// Marks an object as a modal overlay of the canvas (a help page, a panel over the board). While
// the object is active, the canvas layer of the input chain routes every event to the widgets
// under it alone and lets nothing through: no key, pointer, touch, gamepad button or focus move
// reaches the panels or the board beneath it, its dim backdrop included. The overlay opened last
// is on top. Escape (a gamepad's B) calls onBack; onKey is offered the frame's other keys first.
#include "platform/input/Input.h"
#include "platform/runtime/Component.h"

#include <functional>
#include <string>

namespace quorvale {

class Overlay : public Component {
public:
    // The name the state dump lists the overlay by; empty for one it does not list.
    std::string name;
    // Whether the stage clock waits while it is up.
    bool coversPlay = true;
    std::function<void()> onBack;
    // True when it used the key.
    std::function<bool(KeyCode)> onKey;

    // The canvas's lists (WidgetList) look for overlays.
    bool Listed() const override { return true; }
};

}  // namespace quorvale
