#include "platform/ui/TextFit.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace quorvale {
namespace {

// Every character half the font size wide.
struct FixedMeasure : TextMeasure {
    float Width(std::string_view text, float size, bool) const override {
        return static_cast<float>(text.size()) * size * 0.5f;
    }
};

TEST(TextFitTest, FitsByKeepingWrappingOrShrinking) {
    const FixedMeasure measure;
    struct Case {
        const char* text;
        glm::vec2 box;
        float size;
        std::vector<std::string> lines;
        float expectedSize;  // 0: smaller than asked, checked to fit
        bool overflows = false;
    };
    const Case cases[] = {
        {"Rate", {200, 60}, 40, {"Rate"}, 40},                             // fits as it is
        {"No Thanks !", {140, 100}, 40, {"No", "Thanks !"}, 0},            // too wide: wraps, then shrinks
        {"No Thanks !", {200, 100}, 40, {"No Thanks", "!"}, 40},           // two lines fit the box
        {"No Thanks !", {190, 50}, 40, {"No Thanks !"}, 0},                // one line only: shrinks
        // A word too long even at the legible minimum stays at that size, marked as overflowing.
        {"Unbreakableword", {100, 50}, 40, {"Unbreakableword"}, TextFit::kMinimumSize, true},
        {"Two long words", {100, 50}, 40, {"Two long", "words"}, TextFit::kMinimumSize, true},
        // Too wide at the last step above the minimum (26.4), fits at the minimum itself.
        {"abcdefghij", {125, 50}, 40, {"abcdefghij"}, TextFit::kMinimumSize},
        // A text asked for below the minimum is not made larger.
        {"tiny", {10, 10}, 12, {"tiny"}, 12, true},
        {"one\ntwo", {400, 200}, 40, {"one", "two"}, 40},                  // explicit breaks stay
        // A path too wide for the line breaks after its slashes.
        {"in /home/someone/.local/share", {300, 200}, 30, {"in /home/someone/", ".local/share"}, 30},
    };
    for (const Case& c : cases) {
        const FittedText fitted = TextFit::Fit(c.text, c.box, c.size, true, measure);
        EXPECT_EQ(fitted.lines, c.lines) << c.text;
        if (c.expectedSize > 0.0f) EXPECT_FLOAT_EQ(fitted.size, c.expectedSize) << c.text;
        else EXPECT_LT(fitted.size, c.size) << c.text;
        EXPECT_EQ(fitted.overflows, c.overflows) << c.text;
        EXPECT_GE(fitted.size, std::min(c.size, TextFit::kMinimumSize)) << c.text;
        if (c.overflows) continue;
        for (const std::string& line : fitted.lines)
            EXPECT_LE(measure.Width(line, fitted.size, true), c.box.x + 1e-3f) << c.text << ": " << line;
        EXPECT_LE(fitted.Height(), c.box.y + 1e-3f) << c.text;
    }
}

}  // namespace
}  // namespace quorvale
