/*
 * Makes the simple pieces panels are put together from. Group and Text create a new object under
 * their parent, while Card adds its Panel to the object it is given, so a card shares that
 * object's active state.
 */
#include "scenes/PanelKit.h"

#include "platform/render/Panel.h"
#include "platform/runtime/Engine.h"

namespace quorvale::panelkit {

std::vector<SceneObject*> Group(SceneObject& canvas, const std::string& name, bool active) {
    SceneObject& panel = Engine::Current()->CreateObject(name, &canvas.GetTransform());
    panel.SetActive(active);
    // A list of one, because callers keep a panel group as a list and take its front.
    return {&panel};
}

Label& Text(SceneObject& panel, const std::string& text, glm::vec2 at, float size, const glm::vec4& color,
            TextAlignment alignment) {
    SceneObject& object = Engine::Current()->CreateObject("Label", &panel.GetTransform());
    auto& label = object.AddComponent<Label>();
    label.text = text;
    label.position = at;
    label.size = size;
    label.color = color;
    label.alignment = alignment;
    // Leaves 35 units on each side of the 750 wide canvas for a centred text.
    label.wrapWidth = 680.0f;
    return label;
}

void Card(SceneObject& panel, glm::vec2 centre, glm::vec2 size, const glm::vec4& color) {
    auto& card = panel.AddComponent<Panel>();
    card.position = centre;
    card.size = size;
    card.color = color;
    card.cornerRadius = 36.0f;
}

}  // namespace quorvale::panelkit
