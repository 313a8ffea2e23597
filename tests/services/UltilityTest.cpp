/*
 * Runs the screenshot routine on a real Engine with a fake screen and a fake encoder, and checks
 * the file it writes and the lines it logs. Each capture is numbered in its first pixel byte and
 * the encoder passes the pixels through unchanged, so reading the file back tells which capture
 * was written last. The vector and min/max helpers are tested without the fixture.
 */
#include "services/Ultility.h"

#include "platform/log/Log.h"
#include "platform/render/Png.h"
#include "platform/render/ScreenCapture.h"
#include "platform/runtime/Engine.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace quorvale {
namespace {

// A screen showing a 2 × 1 image whose first byte is the number of frames captured so far, and an
// encoder that writes the raw pixels, so the file tells which capture it came from.
class FakeScreen : public ScreenCapture {
public:
    RgbImage ReadLastFrame() override {
        // Counted before the image is made, so the first capture carries 1, not 0.
        ++captures;
        return RgbImage{2, 1, {static_cast<std::uint8_t>(captures), 0, 0, 0, 0, 0}};
    }
    int captures = 0;
};

std::optional<Png::Bytes> RawEncoder(const RgbImage& image) { return image.pixels; }

class UltilityTest : public ::testing::Test {
protected:
    void SetUp() override {
        ScreenCapture::SetCurrent(&screen);
        Png::SetEncoder(&RawEncoder);
        Ultility::SetDataFolder(dir.Path());
    }
    void TearDown() override {
        ScreenCapture::SetCurrent(nullptr);
        Png::SetEncoder(nullptr);
    }
    // Starts one more routine and runs three frames, enough for the frame it waits and the write
    // after it.
    void RunScreenshot() {
        engine.Routines().Start(Ultility::Screenshot());
        for (int i = 0; i < 3; ++i) engine.Frame(1.0f / 60.0f);
    }
    // Gives an empty string when the file does not exist.
    std::string File() const {
        std::ifstream in(dir / Ultility::ScreenshotName, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    test::TempDir dir;
    FakeScreen screen;
    Engine engine;
    LogCapture log;
};

TEST_F(UltilityTest, ScreenshotWaitsAFrameThenWritesTheScreenToTheDataFolder) {
    engine.Routines().Start(Ultility::Screenshot());
    EXPECT_EQ(screen.captures, 0) << "nothing is read before the frame is over";
    // The routine started above is still waiting, so these frames finish both: two log lines and
    // two captures. The file holds 6 bytes, 2 × 1 pixels of 3 bytes, and starts with 2.
    RunScreenshot();
    EXPECT_EQ(log.Count(LogLevel::Info, "Taking screenshot..."), 2);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    // Two runs leave one file, the later image.
    EXPECT_EQ(File().size(), 6u);
    EXPECT_EQ(File()[0], 2);
}

TEST_F(UltilityTest, AScreenshotThatCannotBeWrittenEndsWithAnErrorLine) {
    // Neither folder exists, and the routine is expected to report that, not to create them.
    Ultility::SetDataFolder(dir / "missing" / "folder");
    RunScreenshot();
    EXPECT_EQ(log.Count(LogLevel::Error, "cannot write"), 1);
}

TEST_F(UltilityTest, WithNoScreenThereIsNothingToCapture) {
    ScreenCapture::SetCurrent(nullptr);
    RunScreenshot();
    EXPECT_EQ(log.Count(LogLevel::Error, "no screen"), 1);
    EXPECT_FALSE(std::filesystem::exists(dir / Ultility::ScreenshotName));
}

TEST(UltilityMath, MaxMinAndForAngle) {
    EXPECT_EQ(Ultility::MAX(2.0f, 5.0f), 5.0f);
    EXPECT_EQ(Ultility::MIN(2.0f, 5.0f), 2.0f);
    EXPECT_EQ(Ultility::ForAngle(0.0f), glm::vec2(1.0f, 0.0f));
    // A quarter turn in radians. The float is not exactly π/2, so its cosine is only close to 0
    // and needs a tolerance.
    const glm::vec2 up = Ultility::ForAngle(1.5707963f);
    EXPECT_NEAR(up.x, 0.0f, 1e-6f);
    EXPECT_NEAR(up.y, 1.0f, 1e-6f);
}

}  // namespace
}  // namespace quorvale
