#pragma once
// Builders of toolkit widgets for the panels of the game scene, on the 750 × 1334 canvas (origin
// bottom-left): panel groups, opaque backdrops and translucent cards, text lines and fitted labels,
// and buttons of the screens, each on an object of its own with its ButtonAssisstant behaviour.
#include "platform/render/Label.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Sprite.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <string>
#include <vector>

namespace quorvale::widgetkit {

inline const glm::vec4 kInk{0.16f, 0.2f, 0.3f, 1.0f};
inline const glm::vec4 kSoftInk{0.36f, 0.4f, 0.5f, 1.0f};
inline const glm::vec4 kOrange{1.0f, 0.5f, 0.22f, 1.0f};
inline const glm::vec4 kGreen{0.18f, 0.55f, 0.3f, 1.0f};
inline const glm::vec4 kRed{0.8f, 0.28f, 0.22f, 1.0f};
inline const glm::vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};
inline const glm::vec4 kGold{1.0f, 0.78f, 0.2f, 1.0f};
inline const glm::vec4 kBlue{0.2f, 0.45f, 0.85f, 1.0f};

enum class Look {
    Primary,  // blue, white text
    Light,    // white, dark text
    Icon,     // blue with a white glyph and a caption under it
};

// The object's component of type T, added when it has none.
template <class T>
T& Ensure(SceneObject& object) {
    if (T* found = object.GetComponent<T>()) return *found;
    return object.AddComponent<T>();
}

// A child object of the panel, at the panel's own place.
SceneObject& Child(SceneObject& panel, const std::string& name);
// A panel group of one object under the canvas.
std::vector<SceneObject*> Group(SceneObject& canvas, const std::string& name, bool active);
// A line of text on a panel, wrapped at the canvas's width.
Label& TextLine(SceneObject& panel, const std::string& text, glm::vec2 at, float size, const glm::vec4& color = kInk,
                TextAlignment alignment = TextAlignment::Centre);
// The whole canvas dimmed under an overlay's card: what is behind it is not to be worked meanwhile.
void Dim(SceneObject& panel, int layer);
// A translucent rounded card behind a panel's content.
void Card(SceneObject& panel, glm::vec2 centre, glm::vec2 size, const glm::vec4& color = {1, 1, 1, 0.82f});
// The opaque card behind a panel's content.
Sprite& Backdrop(SceneObject& panel, glm::vec2 centre, glm::vec2 size, int layer = 0);
// Text fitted into a box around its anchor (wrapped, or shrunk when wrapping is not enough).
Label& Words(SceneObject& panel, const std::string& text, glm::vec2 at, float size, const glm::vec4& color = kInk,
             glm::vec2 box = {600.0f, 0.0f}, int layer = 0, TextAlignment alignment = TextAlignment::Centre);
// A toolkit button of that look on a new child object; `label` is its text, or for icons the icon
// sprite with `caption` under it.
Button& MakeButton(SceneObject& object, Look look, glm::vec2 centre, glm::vec2 size, const std::string& label,
                   const std::string& caption, int layer);

// A button of the screens: the toolkit button and its behaviour T on one object under the panel.
template <class T>
T& AddButton(SceneObject& panel, const std::string& name, Look look, glm::vec2 centre, glm::vec2 size,
             const std::string& label, const std::string& caption = "", int layer = 0) {
    SceneObject& object = Child(panel, name);
    MakeButton(object, look, centre, size, label, caption, layer);
    return object.AddComponent<T>();
}

// A switch of the settings panel: a sprite showing its on or off look, a button writing its state
// to that sprite, and the switch behaviour T.
template <class T>
T& AddSwitch(SceneObject& panel, const std::string& name, glm::vec2 centre, float side, const std::string& on,
             const std::string& off, int layer = 0) {
    SceneObject& object = Child(panel, name);
    auto& sprite = object.AddComponent<Sprite>();
    sprite.position = centre;
    sprite.size = {side, side};
    sprite.layer = layer;
    sprite.spriteName = off;
    auto& button = object.AddComponent<Button>();
    button.position = centre;
    button.size = {side, side};
    button.layer = layer;
    button.SetTarget(sprite);
    auto& behaviour = object.AddComponent<T>();
    behaviour.SpriteOn = on;
    behaviour.SpriteOff = off;
    return behaviour;
}

}  // namespace quorvale::widgetkit
