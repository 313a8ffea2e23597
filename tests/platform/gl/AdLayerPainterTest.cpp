// The ad network's banner, rectangle and interstitial and the leaderboard panel, drawn by the real
// renderer in a hidden window over a stand-in for the game. QUORVALE_TEST_SHOTS keeps the frames.
#include "platform/input/Input.h"
#include "platform/native/HeadlessNativeServices.h"
#include "platform/native/NativeServices.h"
#include "platform/prefs/MemoryPreferenceStore.h"
#include "platform/render/CanvasLayout.h"
#include "platform/render/Label.h"
#include "platform/render/Panel.h"
#include "platform/gl/GlRenderer.h"
#include "platform/gl/PngEncoder.h"
#include "platform/runtime/Engine.h"
#include "platform/window/Window.h"
#include "support/HiddenWindow.h"
#include "progress/UserData.h"
#include "services/AdmobAdapters.h"
#include "services/HouseAdNetwork.h"
#include "screens/LeaderboardScreen.h"
#include "services/SocialController.h"
#include "services/Ultility.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace quorvale {
namespace {

const std::filesystem::path kAdPictures = std::filesystem::path(QUORVALE_FIXTURES) / ".." / ".." / "assets" / "ui";
// Red, green and blue from 0 to 255. SetUp paints the floor with it and IsBackdrop compares
// against it, so both follow a change here.
const glm::ivec3 kBackdrop{214, 236, 224};

// Gives each test an engine with the renderer and the ad network over a plain floor. A test
// creates an ad adapter, calls Settle until the ads have loaded, then takes a frame with Draw and
// probes single canvas points with At, IsBackdrop and TagNear. A point that no longer has the
// floor colour is covered by something.
class AdLayerPainterTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!test::OpenHiddenWindow(window)) return;
        std::string error;
        // Preferences live in memory and native calls go to the headless services, both installed
        // before the engine and its systems exist.
        UserData::SetStore(std::make_shared<MemoryPreferenceStore>());
        Native::SetServices(std::make_unique<HeadlessNativeServices>(Native::kDefaultPackageId));
        engine = std::make_unique<Engine>();
        engine->AddSystem<Input>();
        GlRendererOptions look;
        look.spriteFolder = kAdPictures;
        // The engine owns the renderer and the network; these pointers are valid until TearDown
        // resets it.
        renderer = &engine->AddSystem<GlRenderer>(look);
        ASSERT_TRUE(renderer->Initialise(error)) << error;
        network = &engine->AddSystem<HouseAdNetwork>(*engine);
        // A plain floor-coloured canvas with a title, standing in for the game behind the ads.
        SceneObject& backdrop = engine->CreateObject("Backdrop");
        auto& floor = backdrop.AddComponent<Panel>();
        // Position is the centre: 375 and 667 are half of 750 and 1334, so the panel fills the
        // canvas from corner to corner.
        floor.position = {375.0f, 667.0f};
        floor.size = {750.0f, 1334.0f};
        floor.cornerRadius = 0.0f;
        floor.color = {kBackdrop.x / 255.0f, kBackdrop.y / 255.0f, kBackdrop.z / 255.0f, 1.0f};
        auto& title = backdrop.AddComponent<Label>();
        title.text = "Quorvale";
        title.position = {375.0f, 1180.0f};
        title.size = 80.0f;
        title.color = {0.2f, 0.24f, 0.36f, 1.0f};
    }
    void TearDown() override {
        // The engine goes first, while the services, the preference store and the window its
        // systems may use are still there.
        engine.reset();
        Native::SetServices(nullptr);
        UserData::SetStore(nullptr);
    }
    void Settle() {
        // Each pass lets a millisecond of real time and one frame go by, up to 300 passes. It
        // stops as soon as the completed loads match the requested ones, at once if they already
        // do.
        for (int i = 0; i < 300 && network->LoadsCompleted() < network->LoadsRequested(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            engine->Frame(1.0f / 60.0f);
        }
        // A failed ASSERT leaves Settle but not the test that called it.
        ASSERT_EQ(network->LoadsCompleted(), network->LoadsRequested());
    }
    RgbImage Draw(const std::string& name) {
        engine->Frame(1.0f / 60.0f);
        renderer->Present();
        // Read before the swap, since OpenGL leaves the back buffer undefined afterwards.
        RgbImage image = renderer->ReadLastFrame();
        window.Swap();
        // An unset or empty variable means that no picture is written; otherwise name becomes the
        // file name, such as "ads-banner.png".
        if (const char* folder = std::getenv("QUORVALE_TEST_SHOTS"); folder && *folder) {
            PngEncoder::Register();
            EXPECT_TRUE(Png::Save(image, std::filesystem::path(folder) / (name + ".png")));
        }
        return image;
    }
    glm::ivec3 At(const RgbImage& image, glm::vec2 canvas) const {
        const CanvasLayout layout(static_cast<float>(image.width), static_cast<float>(image.height));
        const glm::vec2 pixel = layout.ToScreen(canvas);
        // Canvas y grows upwards while image rows run from the top, so y is flipped: at a scale of
        // one and a height of 1334, canvas y 50 is row 1283. Pixels are three bytes each without
        // padding. The point must lie inside the image, as no range is checked.
        const int x = static_cast<int>(pixel.x), y = image.height - 1 - static_cast<int>(pixel.y);
        const std::uint8_t* p = &image.pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
                                               static_cast<std::size_t>(x)) * 3];
        return {p[0], p[1], p[2]};
    }
    bool IsBackdrop(glm::ivec3 colour) const {
        const glm::ivec3 d = glm::abs(colour - kBackdrop);
        // Three steps per channel absorb rounding in the renderer: red 217 still matches 214, red
        // 218 does not.
        return d.x <= 3 && d.y <= 3 && d.z <= 3;
    }
    // The orange of the "Ad" tag, near a canvas point.
    bool TagNear(const RgbImage& image, glm::vec2 canvas) const {
        for (float dx = -20.0f; dx <= 20.0f; dx += 4.0f)
            for (float dy = -10.0f; dy <= 10.0f; dy += 4.0f) {
                const glm::ivec3 c = At(image, canvas + glm::vec2(dx, dy));
                // One hit among the 11 by 6 sampled points is enough, so letters on the tag do no
                // harm. The backdrop cannot match: its green of 236 and blue of 224 are both too
                // high.
                if (c.r > 200 && c.g > 110 && c.g < 170 && c.b < 90) return true;
            }
        return false;
    }

    // Declared first and so destroyed last, after everything that draws into it.
    Window window;
    std::unique_ptr<Engine> engine;
    GlRenderer* renderer = nullptr;
    HouseAdNetwork* network = nullptr;
};

TEST_F(AdLayerPainterTest, BannerStripAtTheBottomMarkedAsAnAd) {
    AdmobBanner banner(*network);
    Settle();
    const RgbImage image = Draw("ads-banner");
    EXPECT_FALSE(IsBackdrop(At(image, {375.0f, 50.0f})));
    // A point above the strip shows that the banner leaves the game visible.
    EXPECT_TRUE(IsBackdrop(At(image, {375.0f, 300.0f})));
    EXPECT_TRUE(TagNear(image, {40.0f, 78.0f}));
}

TEST_F(AdLayerPainterTest, RectangleInTheMiddleOnlyOnceShown) {
    AdmobRect rectangle(*network);
    Settle();
    // The ad has finished loading here, so an untouched backdrop proves that loading alone does
    // not show it.
    EXPECT_TRUE(IsBackdrop(At(Draw("ads-rectangle-hidden"), {375.0f, 667.0f})));
    rectangle.ShowAds(true);
    const RgbImage image = Draw("ads-rectangle");
    EXPECT_FALSE(IsBackdrop(At(image, {375.0f, 667.0f})));
    EXPECT_TRUE(IsBackdrop(At(image, {375.0f, 350.0f})));
    EXPECT_TRUE(TagNear(image, {109.0f, 895.0f}));
}

TEST_F(AdLayerPainterTest, InterstitialCoversTheScreenWithACloseButton) {
    AdmobInterstitial interstitial(*network);
    Settle();
    interstitial.ShowAds();
    ASSERT_TRUE(network->IsFullScreenShowing());
    const RgbImage image = Draw("ads-interstitial");
    const glm::ivec3 corner = At(image, {20.0f, 20.0f});
    // Green must drop from 236 to below 176, well past what rounding could cause.
    EXPECT_LT(corner.g, kBackdrop.y - 60) << "the game behind is dimmed";
    EXPECT_TRUE(TagNear(image, {97.0f, 965.0f}));
    const glm::ivec3 button = At(image, {375.0f, 337.0f - 30.0f});
    EXPECT_GT(button.b, button.r) << "the blue close button";
}

TEST_F(AdLayerPainterTest, LeaderboardPanel) {
    Ultility::SetDataFolder({});
    engine->CreateObject("Social").AddComponent<SocialController>();
    // One frame runs between adding the controller and fetching it through Instance.
    engine->Frame(1.0f / 60.0f);
    SocialController& social = *SocialController::Instance();
    // Set before ShowLeaderboard, which needs a view to put the panel on screen.
    social.View = std::make_shared<LeaderboardScreen>();
    const double times[] = {1.92, 1.05, 0.78, 2.4, 2.97, 3.6, 2.1, 2.35};
    for (int stage = 1; stage <= 8; ++stage) {
        UserData::SetStageIsClear(stage);
        // Varies the rating from 1 to 3: stage 1 gets 2, stage 2 gets 3, stage 3 gets 1, and so
        // on. Times are looked up at stage - 1 because stages count from 1.
        UserData::SetStageRate(stage, stage % 3 + 1);
        social.ReportStageTime(stage, times[stage - 1]);
    }
    social.ReportScore(8240, 1);
    social.ShowLeaderboard();
    const RgbImage image = Draw("leaderboard");
    EXPECT_FALSE(IsBackdrop(At(image, {375.0f, 667.0f})));
}

}  // namespace
}  // namespace quorvale
