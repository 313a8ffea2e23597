#pragma once
// The widgets of the loaded scenes (the persistent one first), for drawing and for input.
#include <vector>

namespace quorvale {

class Button;
class Engine;
class InputField;
class Widget;

struct WidgetList {
    // Shown widgets in canvas layer order, lowest first; scene order within a layer.
    std::vector<const Widget*> shown;
    // Live buttons and fields of active objects, shown or not (the router checks).
    std::vector<Button*> buttons;
    std::vector<InputField*> fields;

    void Collect(Engine& engine);
};

}  // namespace quorvale
