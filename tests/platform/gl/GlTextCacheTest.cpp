#include "platform/gl/GlTextCache.h"
#include "platform/window/Window.h"
#include "support/HiddenWindow.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvale {
namespace {

// A hidden window for the GL context the textures live in; skipped where there is no display.
class GlTextCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!test::OpenHiddenWindow(window)) return;
        std::string error;
        cache = std::make_unique<GlTextCache>();
        ASSERT_TRUE(cache->Open("DejaVu Sans", error)) << error;
    }
    void TearDown() override { cache.reset(); }  // textures go while the context lives

    const TextTexture* Get(const std::string& text) { return cache->Get(text, 40, false, 0, TextAlignment::Centre); }

    Window window;
    std::unique_ptr<GlTextCache> cache;
};

// A clock that shows another value every frame: the values shown before are never drawn again,
// and what they keep stays within the budget instead of growing for kKeepFrames frames.
TEST_F(GlTextCacheTest, AClockChangingEveryFrameKeepsOnlyABudgetOfPastValues) {
    ASSERT_NE(Get("Moves 12"), nullptr);
    const std::size_t one = static_cast<std::size_t>(Get("00:00.0")->width) * Get("00:00.0")->height * 4;
    ASSERT_GT(one, 0u);
    ASSERT_LT(one * 4, GlTextCache::kUndrawnBytes) << "the test wants several values within the budget";
    std::size_t most = 0;
    for (int frame = 0; frame < GlTextCache::kKeepFrames; ++frame) {
        ASSERT_NE(Get("Moves 12"), nullptr);
        ASSERT_NE(Get("00:" + std::to_string(10 + frame / 10) + "." + std::to_string(frame % 10)), nullptr);
        cache->EndFrame();
        most = std::max(most, cache->UndrawnBytes());
    }
    EXPECT_LE(most, GlTextCache::kUndrawnBytes);
    EXPECT_GE(most + one * 2, GlTextCache::kUndrawnBytes) << "the budget keeps past values up to it";
    // The label drawn every frame and the newest value are there, and as many past values as fit.
    EXPECT_LT(cache->Size(), static_cast<std::size_t>(GlTextCache::kKeepFrames) / 2);
    EXPECT_GT(cache->Size(), 4u);
}

// A text that goes undrawn for a while (a panel hidden and shown again) keeps its texture within
// kKeepFrames, and loses it after.
TEST_F(GlTextCacheTest, AnUndrawnTextIsKeptForKeepFramesThenDropped) {
    const GLuint first = Get("Paused")->texture;
    cache->EndFrame();
    for (int frame = 1; frame < GlTextCache::kKeepFrames; ++frame) {
        Get("Moves 12");
        cache->EndFrame();
    }
    EXPECT_EQ(cache->Size(), 2u);
    EXPECT_EQ(Get("Paused")->texture, first) << "shown again within kKeepFrames: the same texture";
    cache->EndFrame();
    for (int frame = 0; frame < GlTextCache::kKeepFrames; ++frame) {
        Get("Moves 12");
        cache->EndFrame();
    }
    EXPECT_EQ(cache->Size(), 1u) << "undrawn past kKeepFrames: dropped";
    EXPECT_EQ(cache->UndrawnBytes(), 0u);
}

}  // namespace
}  // namespace quorvale
