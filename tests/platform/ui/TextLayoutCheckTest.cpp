/*
 * Lays out texts by hand and compares the fault strings returned for them, covering text that is
 * too small, cut off or drawn over other text. An empty list means that the layout passes, and
 * several cases sit just within a tolerance to pin down what is let through.
 */
#include "platform/ui/TextLayoutCheck.h"

#include <gtest/gtest.h>

namespace quorvale {
namespace {

// A 300 x 500 pixel window; texts 20 px high at 16 px.
const glm::vec4 kWindow{0.0f, 0.0f, 300.0f, 500.0f};

// The rectangle holds left, top, right and bottom edges, not a size. The whole window is the
// allowed area unless a case replaces it.
PlacedText At(const char* text, glm::vec4 rect, int layer = 0, float pixels = 16.0f) {
    return {text, rect, pixels, layer, kWindow, false};
}

TEST(TextLayoutCheckTest, FindsSmallClippedAndOverlappingTexts) {
    struct Case {
        const char* what;
        std::vector<PlacedText> texts;
        std::vector<std::string> faults;
    };
    // Lies well inside the window, so only the flag can cause the fault.
    PlacedText overflowing = At("Einstellungen", {10, 10, 90, 30});
    overflowing.overflows = true;
    // Inside the window, but 20 px left of its own column.
    PlacedText beyondColumn = At("Rangliste", {0, 10, 80, 30});
    beyondColumn.area = {20.0f, 0.0f, 280.0f, 500.0f};
    // Overlaps of 2 px sideways or 3 px between lines pass; 10 px sideways is reported.
    const Case cases[] = {
        {"apart", {At("Play", {10, 10, 60, 30}), At("Stages", {70, 10, 140, 30})}, {}},
        // Boxes that meet only in the room around the letters: side bearings, line gap.
        {"boxes touch", {At("Play", {10, 10, 60, 30}), At("Stages", {58, 10, 140, 30})}, {}},
        {"stacked lines", {At("one", {10, 10, 60, 30}), At("two", {10, 27, 60, 47})}, {}},
        {"letters over letters",
         {At("Optionen", {10, 10, 90, 30}), At("Bewerten", {80, 12, 160, 32})},
         {"overlap: Optionen | Bewerten"}},
        // A dialog's text over the title's is stacking, not a fault.
        {"other layer", {At("Play", {10, 10, 60, 30}), At("Quit?", {10, 10, 60, 30}, 9)}, {}},
        {"below the minimum", {At("3.2 s", {10, 10, 40, 30}, 0, 10.4f)}, {"small: 3.2 s (10.4 px)"}},
        {"rounding of 11 px", {At("3.2 s", {10, 10, 40, 30}, 0, 10.995f)}, {}},
        {"did not fit its box", {overflowing}, {"clipped: Einstellungen"}},
        {"out of the window", {At("Privacy", {260, 10, 320, 30})}, {"clipped: Privacy"}},
        {"out of the column", {beyondColumn}, {"clipped: Rangliste"}},
        {"a pixel of rounding", {At("Info", {-0.5f, 10, 40, 30})}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TextLayoutCheck::Faults(c.texts), c.faults);
    }
}

}  // namespace
}  // namespace quorvale
