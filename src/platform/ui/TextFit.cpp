/*
 * Finds the largest tried font size at which a text, wrapped to a box's width, also fits its
 * height. Fit steps down from the wanted size and has Wrap break the text anew each time, since
 * narrower letters move the breaks. Every width comes from the caller's measure, and nothing is
 * kept between calls.
 */
#include "platform/ui/TextFit.h"

#include <algorithm>

namespace quorvale {

namespace {

constexpr float kShrinkStep = 0.92f;

float Widest(const std::vector<std::string>& lines, float size, bool bold, const TextMeasure& measure) {
    float widest = 0.0f;
    for (const std::string& line : lines) widest = std::max(widest, measure.Width(line, size, bold));
    return widest;
}

bool Fits(const std::vector<std::string>& lines, const glm::vec2& box, float size, bool bold,
          const TextMeasure& measure) {
    // Each line takes the full spacing, the last one too: 3 lines at size 30 need a height of 108.
    const float height = static_cast<float>(lines.size()) * size * TextFit::kLineSpacing;
    return Widest(lines, size, bold, measure) <= box.x && height <= box.y;
}

}  // namespace

float FittedText::Height() const { return static_cast<float>(lines.size()) * size * TextFit::kLineSpacing; }

std::vector<std::string> TextFit::Wrap(const std::string& text, float width, float size, bool bold,
                                       const TextMeasure& measure) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // The <= matters: an empty text, or one ending in '\n', still gives its empty last line.
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        std::string line;
        std::size_t word = start;
        while (word < end) {
            std::size_t space = std::min(text.find(' ', word), end);
            std::string piece = text.substr(word, space - word);
            word = space + 1;
            // Leading and repeated spaces yield empty pieces, so they collapse.
            if (piece.empty()) continue;
            // A word wider than the line (a folder's path) breaks after its slashes.
            while (measure.Width(piece, size, bold) > width) {
                std::size_t cut = std::string::npos;
                // Starting at 1 keeps a leading slash from being cut off alone, and a slash that
                // ends the piece is no cut, as nothing would follow it.
                for (std::size_t slash = piece.find('/', 1); slash != std::string::npos && slash + 1 < piece.size();
                     slash = piece.find('/', slash + 1)) {
                    const std::string head = (line.empty() ? "" : line + " ") + piece.substr(0, slash + 1);
                    if (measure.Width(head, size, bold) > width) break;
                    cut = slash + 1;
                }
                // Without a cut, the line so far is closed and the piece tried again on an empty
                // one; if that was empty already, the piece stays whole and too wide.
                if (cut == std::string::npos) {
                    if (line.empty()) break;
                    lines.push_back(line);
                    line.clear();
                    continue;
                }
                // With room for 8 letters of width 1, "in a/bb/ccc/d" gives "in a/bb/" and then
                // "ccc/d".
                lines.push_back((line.empty() ? "" : line + " ") + piece.substr(0, cut));
                line.clear();
                piece = piece.substr(cut);
            }
            const std::string joined = line.empty() ? piece : line + " " + piece;
            if (!line.empty() && measure.Width(joined, size, bold) > width) {
                lines.push_back(line);
                line = piece;
            } else {
                line = joined;
            }
        }
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

FittedText TextFit::Fit(const std::string& text, const glm::vec2& box, float size, bool bold,
                        const TextMeasure& measure) {
    FittedText fitted;
    fitted.size = size;
    if (text.empty() || box.x <= 0.0f || box.y <= 0.0f || size <= 0.0f) {
        fitted.lines = {text};
        return fitted;
    }
    // A size of 36 may shrink to 24.5, since 60 % of it is only 21.6; 50 stops at 30; 20 is below
    // the minimum already and does not shrink.
    const float smallest = std::max(size * kSmallestShare, std::min(size, kMinimumSize));
    for (float at = size; at >= smallest; at *= kShrinkStep) {
        // One line if it fits (explicit breaks kept), else wrapped.
        std::vector<std::string> lines = Wrap(text, box.x, at, bold, measure);
        if (Fits(lines, box, at, bold, measure)) {
            fitted.size = at;
            fitted.lines = std::move(lines);
            return fitted;
        }
    }
    // The steps pass over the smallest size itself: it may fit where the last step did not.
    // Still too big there: the lines the box's width allows at that size, marked.
    fitted.lines = Wrap(text, box.x, smallest, bold, measure);
    fitted.size = smallest;
    fitted.overflows = !Fits(fitted.lines, box, smallest, bold, measure);
    return fitted;
}

}  // namespace quorvale
