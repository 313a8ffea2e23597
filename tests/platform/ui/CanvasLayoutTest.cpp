#include "platform/render/CanvasLayout.h"

#include <gtest/gtest.h>

namespace quorvale {
namespace {

// The portrait canvas is letterboxed: scaled by the smaller ratio and centred, in any window
// shape; input mapping (points) and drawing (pixels) use the same layout, so they agree.
TEST(CanvasLayoutTest, LetterboxesThePortraitCanvasInAnyWindowShape) {
    struct Case {
        glm::vec2 screen;
        float scale;
    };
    const Case cases[] = {
        {{750, 1334}, 1.0f},
        {{450, 800}, 800.0f / 1334.0f},      // the default window: a hair shorter than the canvas shape
        {{800, 600}, 600.0f / 1334.0f},       // landscape: bars left and right
        {{1920, 1080}, 1080.0f / 1334.0f},
        {{338, 1200}, 338.0f / 750.0f},       // narrow: bars above and below
    };
    for (const Case& c : cases) {
        const CanvasLayout layout(c.screen.x, c.screen.y);
        EXPECT_FLOAT_EQ(layout.Scale(), c.scale) << c.screen.x << " x " << c.screen.y;
        const glm::vec2 centre = layout.ToScreen({375.0f, 667.0f});
        EXPECT_NEAR(centre.x, c.screen.x * 0.5f, 1e-3f);
        EXPECT_NEAR(centre.y, c.screen.y * 0.5f, 1e-3f);
        const glm::vec2 corner = layout.ToScreen({0.0f, 0.0f}), far = layout.ToScreen({750.0f, 1334.0f});
        EXPECT_GE(corner.x, -1e-3f);
        EXPECT_GE(corner.y, -1e-3f);
        EXPECT_LE(far.x, c.screen.x + 1e-3f);
        EXPECT_LE(far.y, c.screen.y + 1e-3f);
        const glm::vec2 back = layout.ToCanvas(layout.ToScreen({123.0f, 987.0f}));
        EXPECT_NEAR(back.x, 123.0f, 1e-3f);
        EXPECT_NEAR(back.y, 987.0f, 1e-3f);
    }
}

}  // namespace
}  // namespace quorvale
