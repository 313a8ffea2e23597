/*
 * Creates the objects and components that the scene's panels are made of. Child and Group make
 * objects through the current Engine, so one must exist before a builder is called. The text
 * builders and Backdrop put their widget on a new child, while Dim, Card and MakeButton add it to
 * the very object they are given. The widget builders that return a reference let the caller
 * adjust the result further.
 */
#include "scenes/WidgetKit.h"

#include "platform/render/Panel.h"

#include <algorithm>

namespace quorvale::widgetkit {

SceneObject& Child(SceneObject& panel, const std::string& name) {
    return Engine::Current()->CreateObject(name, &panel.GetTransform());
}

// The result is a vector, though it holds one object, because the panel fields of the UI take a
// list.
std::vector<SceneObject*> Group(SceneObject& canvas, const std::string& name, bool active) {
    SceneObject& panel = Engine::Current()->CreateObject(name, &canvas.GetTransform());
    panel.SetActive(active);
    return {&panel};
}

namespace {
// The start shared by TextLine and Words. It leaves wrap width, box and layer untouched, so each
// caller sets just the ones it needs.
Label& PlainLabel(SceneObject& panel, const std::string& text, glm::vec2 at, float size, const glm::vec4& color,
                  TextAlignment alignment) {
    auto& label = Child(panel, "Label").AddComponent<Label>();
    label.text = text;
    label.position = at;
    label.size = size;
    label.color = color;
    label.alignment = alignment;
    return label;
}
}  // namespace

Label& TextLine(SceneObject& panel, const std::string& text, glm::vec2 at, float size, const glm::vec4& color,
                TextAlignment alignment) {
    Label& label = PlainLabel(panel, text, at, size, color, alignment);
    // Centred on 375, a width of 680 leaves a margin of 35 on both sides of the canvas.
    label.wrapWidth = 680.0f;
    return label;
}

void Dim(SceneObject& panel, int layer) {
    auto& dim = panel.AddComponent<Panel>();
    // The centre of the 750 by 1334 canvas, so that the oversized panel reaches equally far on
    // opposite sides: 2625 units past the left and right edges, 2001 past the top and bottom.
    dim.position = {375, 667};
    // Over the whole window, whatever its shape: the board reaches beyond the canvas's column.
    dim.size = {750 * 8, 1334 * 4};
    dim.cornerRadius = 0.0f;
    dim.color = {0.1f, 0.12f, 0.2f, 0.55f};
    dim.layer = layer;
}

void Card(SceneObject& panel, glm::vec2 centre, glm::vec2 size, const glm::vec4& color) {
    auto& card = panel.AddComponent<Panel>();
    card.position = centre;
    card.size = size;
    card.color = color;
    card.cornerRadius = 36.0f;
}

Sprite& Backdrop(SceneObject& panel, glm::vec2 centre, glm::vec2 size, int layer) {
    auto& sprite = Child(panel, "Backdrop").AddComponent<Sprite>();
    sprite.spriteName = "panel";
    sprite.position = centre;
    sprite.size = size;
    sprite.layer = layer;
    return sprite;
}

// Example: size 40 with the default box {600, 0} gets a box of 600 by 104, as 40 * 2.6 = 104. With
// a width of zero the label's box stays as it was constructed, whatever the height.
Label& Words(SceneObject& panel, const std::string& text, glm::vec2 at, float size, const glm::vec4& color,
             glm::vec2 box, int layer, TextAlignment alignment) {
    Label& label = PlainLabel(panel, text, at, size, color, alignment);
    // A box of no height takes the lines the size needs; no width, no fitting.
    if (box.x > 0.0f) label.box = {box.x, box.y > 0.0f ? box.y : size * 2.6f};
    label.layer = layer;
    return label;
}

Button& MakeButton(SceneObject& object, Look look, glm::vec2 centre, glm::vec2 size, const std::string& label,
                   const std::string& caption, int layer) {
    auto& button = object.AddComponent<Button>();
    button.position = centre;
    button.size = size;
    button.layer = layer;
    // Primary sets no sprites and so keeps the toolkit button's own; Light replaces all four
    // states. For Icon, `label` is a sprite name and not text.
    switch (look) {
        case Look::Primary:
            button.text = label;
            button.textColor = kWhite;
            break;
        case Look::Light:
            button.sprites = {"button_light_normal", "button_light_pressed", "button_light_hover", "button_light_disabled"};
            button.text = label;
            break;
        case Look::Icon:
            button.icon = label;
            // The shorter side decides, so the glyph fits a button that is not square: 96 by 96
            // gives 57.6.
            button.iconSize = 0.6f * std::min(size.x, size.y);
            button.caption = caption;
            break;
    }
    if (look != Look::Icon && !caption.empty()) button.caption = caption;
    // Text follows the button's height up to a limit of 52: a height of 72 gives 30.24, while 124
    // would give 52.08 and is cut to 52.
    button.textSize = std::min(52.0f, size.y * 0.42f);
    return button;
}

}  // namespace quorvale::widgetkit
