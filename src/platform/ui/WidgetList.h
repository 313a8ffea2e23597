#pragma once
// The widgets of the loaded scenes (the persistent one first), for drawing and for input.
#include <array>
#include <cstdint>
#include <vector>

namespace quorvale {

class Button;
class Engine;
class InputField;
class Overlay;
class Scene;
class SceneObject;
class Widget;

struct WidgetList {
    // Shown widgets in canvas layer order, lowest first; scene order within a layer.
    std::vector<const Widget*> shown;
    // Live buttons and fields of active objects, shown or not (the router checks).
    std::vector<Button*> buttons;
    std::vector<InputField*> fields;
    // Overlays on active objects.
    std::vector<Overlay*> overlays;

    // Fills the lists for this frame. The walk over each scene's objects for their widgets is
    // kept from one call to the next while the scene's version stands, so a frame looks only at
    // the widgets themselves, not at every object of a large board.
    void Collect(Engine& engine);

private:
    struct Found {
        Widget* widget;
        SceneObject* object;
        Button* button;
        InputField* field;
        Overlay* overlay;
    };
    struct Walk {
        const Scene* scene = nullptr;
        std::uint64_t version = 0;
        std::vector<Found> found;
    };
    std::array<Walk, 2> _walks;
};

}  // namespace quorvale
