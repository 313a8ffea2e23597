#include "platform/ui/TextLayoutCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace quorvale {

namespace {

// Rounding of a glyph's edge to whole pixels.
constexpr float kPixelSlack = 1.0f;

bool Inside(const glm::vec4& rect, const glm::vec4& area) {
    return rect.x >= area.x - kPixelSlack && rect.y >= area.y - kPixelSlack && rect.z <= area.z + kPixelSlack &&
           rect.w <= area.w + kPixelSlack;
}

// The part of the text's box its letters cover.
glm::vec4 Ink(const PlacedText& text) {
    const float inset = text.pixels * TextLayoutCheck::kInkInsetShare;
    return {text.rect.x + inset, text.rect.y + inset, text.rect.z - inset, text.rect.w - inset};
}

bool Overlap(const glm::vec4& a, const glm::vec4& b) {
    return std::min(a.z, b.z) > std::max(a.x, b.x) && std::min(a.w, b.w) > std::max(a.y, b.y);
}

}  // namespace

std::vector<std::string> TextLayoutCheck::Faults(const std::vector<PlacedText>& texts) {
    std::vector<std::string> faults;
    for (const PlacedText& text : texts) {
        // Sizes are rounded to whole pixels when drawn; a hundredth below is a rounding.
        if (text.pixels < kMinimumPixels - 0.01f) {
            char pixels[32];
            std::snprintf(pixels, sizeof pixels, " (%.1f px)", static_cast<double>(text.pixels));
            faults.push_back("small: " + text.text + pixels);
        }
        if (text.overflows || !Inside(text.rect, text.area)) faults.push_back("clipped: " + text.text);
    }
    for (std::size_t i = 0; i < texts.size(); ++i)
        for (std::size_t j = i + 1; j < texts.size(); ++j)
            if (texts[i].layer == texts[j].layer && Overlap(Ink(texts[i]), Ink(texts[j])))
                faults.push_back("overlap: " + texts[i].text + " | " + texts[j].text);
    return faults;
}

}  // namespace quorvale
