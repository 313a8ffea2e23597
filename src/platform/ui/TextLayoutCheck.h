#pragma once
// What a frame's drawn texts came to, and the faults a player would see in them: a text drawn
// below the legible pixel size, a text cut off (wider than its box or wrap width, or reaching out
// of the area it may show in), and two texts of one canvas layer drawn over each other. Layers
// stack (a dialog over the title), so texts of different layers may lie over each other.
#include <glm/vec4.hpp>

#include <string>
#include <vector>

namespace quorvale {

struct PlacedText {
    std::string text;
    // Where the text's lines are drawn, in window pixels: left, bottom, right, top.
    glm::vec4 rect{0.0f};
    // The font's size in pixels.
    float pixels = 0.0f;
    int layer = 0;
    // The area the text may show in (the window, or the menu column), in window pixels.
    glm::vec4 area{0.0f};
    // The text did not fit its box or wrap width at the size it was drawn at.
    bool overflows = false;
};

class TextLayoutCheck {
public:
    // The smallest font size a player can read, in pixels.
    static constexpr float kMinimumPixels = 11.0f;
    // How far two texts' boxes may run into each other: the line box holds more than the ink
    // (the space above capitals, below descenders, beside the first and last letters).
    static constexpr float kInkInsetShare = 0.12f;

    // One line per fault: "small: <text> (<n> px)", "clipped: <text>", "overlap: <a> | <b>".
    static std::vector<std::string> Faults(const std::vector<PlacedText>& texts);
};

}  // namespace quorvale
