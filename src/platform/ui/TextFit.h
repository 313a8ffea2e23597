#pragma once
// Fitting a caption into a box: the caption keeps its size when it fits on one line; otherwise it
// wraps at spaces onto as many lines as the box holds; otherwise it shrinks, step by step, down to
// a smallest size, never below the canvas's legible minimum; what still does not fit then is
// marked as overflowing (the layout must make room, the font does not shrink further). Widths come from
// a measure, so the rule runs on real font metrics in the window and on fixed ones in tests.
#include <glm/vec2.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace quorvale {

class TextMeasure {
public:
    virtual ~TextMeasure() = default;
    // Width of one line of text at a font size, in the same units as the size.
    virtual float Width(std::string_view text, float size, bool bold) const = 0;
};

struct FittedText {
    float size = 0.0f;
    std::vector<std::string> lines;
    // True when even the smallest size leaves the lines wider or taller than the box.
    bool overflows = false;
    // Height of the lines at the fitted size.
    float Height() const;
};

class TextFit {
public:
    // Distance between baselines, as a share of the font size.
    static constexpr float kLineSpacing = 1.2f;
    // Never shrink below this share of the wanted size before resorting to a hard fit.
    static constexpr float kSmallestShare = 0.6f;
    // The smallest font size in canvas units: 11 pixels in the smallest window (338 x 600, where
    // the canvas has 0.45 pixels a unit). Texts are laid out at this size or larger.
    static constexpr float kMinimumSize = 24.5f;

    static FittedText Fit(const std::string& text, const glm::vec2& box, float size, bool bold,
                          const TextMeasure& measure);
    // The lines of text wrapped at spaces to the width (explicit '\n' always break); a word wider
    // than the width breaks after a slash where it can.
    static std::vector<std::string> Wrap(const std::string& text, float width, float size, bool bold,
                                         const TextMeasure& measure);
};

}  // namespace quorvale
