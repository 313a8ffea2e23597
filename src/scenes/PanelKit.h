#pragma once
// Small builders the panels of the game scene share: groups, text lines and cards on the
// 750 × 1334 canvas (origin bottom-left).
#include "platform/render/Label.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <string>
#include <vector>

namespace quorvale {

class SceneObject;

namespace panelkit {

inline const glm::vec4 kInk{0.16f, 0.2f, 0.3f, 1.0f};
inline const glm::vec4 kGold{1.0f, 0.78f, 0.2f, 1.0f};
inline const glm::vec4 kBlue{0.2f, 0.45f, 0.85f, 1.0f};

// A panel group of one object under the canvas.
std::vector<SceneObject*> Group(SceneObject& canvas, const std::string& name, bool active);
// A line of text on a panel, in canvas units.
Label& Text(SceneObject& panel, const std::string& text, glm::vec2 at, float size, const glm::vec4& color = kInk,
            TextAlignment alignment = TextAlignment::Centre);
// A rounded card behind a panel's content.
void Card(SceneObject& panel, glm::vec2 centre, glm::vec2 size, const glm::vec4& color = {1, 1, 1, 0.82f});

}  // namespace panelkit
}  // namespace quorvale
