#include "platform/input/Camera.h"
#include "platform/input/Input.h"
#include "platform/render/CanvasLayout.h"
#include "platform/render/Label.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Panel.h"
#include "platform/render/ParticleSystem.h"
#include "platform/gl/GlRenderer.h"
#include "platform/gl/PngEncoder.h"
#include "platform/runtime/Engine.h"
#include "platform/window/Window.h"
#include "support/HiddenWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace quorvale {
namespace {

// A hidden window with an engine, a top-down camera like the game's and the GL renderer; skipped
// where there is no display. Set QUORVALE_TEST_SHOTS to a folder to keep the frames as PNG files.
class GlRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!test::OpenHiddenWindow(window)) return;
        std::string error;
        engine = std::make_unique<Engine>();
        input = &engine->AddSystem<Input>();
        renderer = &engine->AddSystem<GlRenderer>();
        ASSERT_TRUE(renderer->Initialise(error)) << error;
        const glm::ivec2 size = window.Size();
        input->SetScreenSize(size.x, size.y);
        SceneObject& eye = engine->CreateObject("Main Camera");
        eye.tag = "MainCamera";
        eye.AddComponent<Camera>().orthographicSize = 8.0f;
        eye.GetTransform().SetLocalPosition({0.0f, 20.0f, 0.0f});
        eye.GetTransform().SetLocalEulerAngles({90.0f, 0.0f, 0.0f});
    }
    void TearDown() override {
        engine.reset();  // GL resources go while the window's context lives
    }

    MeshRenderer& Mesh(const std::string& name, MeshKind kind, const glm::vec3& at, const glm::vec4& color) {
        SceneObject& object = engine->CreateObject(name);
        object.GetTransform().SetLocalPosition(at);
        auto& mesh = object.AddComponent<MeshRenderer>();
        mesh.mesh = kind;
        mesh.material.color = color;
        return mesh;
    }

    // Draws and shows frames; the last one is read between presenting and swapping.
    RgbImage Draw(int frames = 1) {
        RgbImage image;
        for (int i = 0; i < frames; ++i) {
            engine->Frame(1.0f / 60.0f);
            renderer->Present();
            if (i + 1 == frames) image = renderer->ReadLastFrame();
            window.Swap();
        }
        return image;
    }

    void Keep(const RgbImage& image, const std::string& name) {
        const char* folder = std::getenv("QUORVALE_TEST_SHOTS");
        if (!folder || !*folder) return;
        PngEncoder::Register();
        EXPECT_TRUE(Png::Save(image, std::filesystem::path(folder) / (name + ".png")));
    }

    // The pixel of the captured image showing a world point.
    const std::uint8_t* PixelAt(const RgbImage& image, const glm::vec3& world) const {
        const glm::vec3 screen = Camera::main()->WorldToScreenPoint(world);
        const glm::ivec2 size = window.Size();
        const int x = static_cast<int>(screen.x / static_cast<float>(size.x) * static_cast<float>(image.width));
        const int y = static_cast<int>(screen.y / static_cast<float>(size.y) * static_cast<float>(image.height));
        return image.Pixel(std::clamp(x, 0, image.width - 1), std::clamp(image.height - 1 - y, 0, image.height - 1));
    }

    Window window;
    std::unique_ptr<Engine> engine;
    Input* input = nullptr;
    GlRenderer* renderer = nullptr;
};

bool Reddish(const std::uint8_t* p) { return p[0] > p[1] + 60 && p[0] > p[2] + 60; }
bool Bluish(const std::uint8_t* p) { return p[2] > p[0] + 60 && p[2] > p[1] + 30; }

TEST_F(GlRendererTest, DrawsActiveMeshesWhereTheCameraSeesThemAndLeavesTheRestOut) {
    Mesh("Red", MeshKind::RoundedBox, {0.0f, 0.0f, 0.0f}, {0.9f, 0.15f, 0.1f, 1.0f});
    // Up the screen is +z: this one must come out in the upper half of the image.
    Mesh("Blue", MeshKind::Sphere, {0.0f, 1.0f, 5.0f}, {0.1f, 0.2f, 0.95f, 1.0f});
    Mesh("Hidden", MeshKind::Box, {3.0f, 0.0f, 0.0f}, {0.9f, 0.15f, 0.1f, 1.0f}).Object().SetActive(false);
    Mesh("Invisible", MeshKind::Box, {-3.0f, 0.0f, 0.0f}, {0.9f, 0.15f, 0.1f, 1.0f}).visible = false;

    const RgbImage image = Draw();
    Keep(image, "meshes");
    ASSERT_EQ(image.width, window.DrawableSize().x);
    ASSERT_EQ(image.height, window.DrawableSize().y);
    EXPECT_EQ(renderer->LastFrameStats().meshes, 2);
    EXPECT_TRUE(Reddish(PixelAt(image, {0.0f, 0.5f, 0.0f})));
    EXPECT_TRUE(Bluish(PixelAt(image, {0.0f, 1.5f, 5.0f})));
    EXPECT_FALSE(Reddish(PixelAt(image, {3.0f, 0.5f, 0.0f})));
    EXPECT_FALSE(Reddish(PixelAt(image, {-3.0f, 0.5f, 0.0f})));
    EXPECT_FALSE(Bluish(PixelAt(image, {0.0f, 1.5f, -5.0f}))) << "the image is upside down";
}

// The software rasteriser's threads of this process (Mesa names them llvmpipe-N).
int RasteriserThreadsRunning() {
    int running = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        running += name.rfind("llvmpipe-", 0) == 0;
    }
    return running;
}

// Opening the window again on a new connection to the display is how the rasteriser's thread
// count changes: the renderer lets its GL objects go first and builds them again after, and the
// frame comes out as before.
TEST_F(GlRendererTest, TheWindowOpenedAgainWithOtherThreadsDrawsTheSameFrame) {
    if (window.RasteriserThreads() == 0) GTEST_SKIP() << "LP_NUM_THREADS is set from outside";
    Mesh("Red", MeshKind::RoundedBox, {0.0f, 0.0f, 0.0f}, {0.9f, 0.15f, 0.1f, 1.0f});
    Mesh("Blue", MeshKind::Sphere, {0.0f, 1.0f, 5.0f}, {0.1f, 0.2f, 0.95f, 1.0f});
    const RgbImage before = Draw();
    const bool software = RasteriserThreadsRunning() > 0;
    for (const int threads : {3, 1}) {
        SCOPED_TRACE(::testing::Message() << threads << " threads");
        renderer->ReleaseGl();
        std::string error;
        ASSERT_TRUE(window.Reopen(threads, error)) << error;
        ASSERT_TRUE(renderer->Initialise(error)) << error;
        EXPECT_EQ(window.RasteriserThreads(), threads);
        EXPECT_EQ(std::getenv("LP_NUM_THREADS"), nullptr) << "set only while GL opened";
        const RgbImage after = Draw();
        if (software) {
            EXPECT_EQ(RasteriserThreadsRunning(), threads);
        }
        EXPECT_EQ(after.width, before.width);
        EXPECT_EQ(after.height, before.height);
        ASSERT_EQ(after.pixels.size(), before.pixels.size());
        // Thread counts may round a few edge pixels differently, never by much.
        int apart = 0;
        for (std::size_t i = 0; i < after.pixels.size(); ++i) apart += std::abs(after.pixels[i] - before.pixels[i]) > 25;
        EXPECT_EQ(apart, 0);
    }
}

TEST_F(GlRendererTest, AKeptFrameOutlivesTheSwapAndTheNextFrameBeingDrawn) {
    MeshRenderer& box = Mesh("Red", MeshKind::RoundedBox, {0.0f, 0.0f, 0.0f}, {0.9f, 0.15f, 0.1f, 1.0f});
    renderer->KeepNextFrame();
    EXPECT_TRUE(renderer->WantsFrame());
    Draw();
    EXPECT_FALSE(renderer->WantsFrame());
    // The next frame is drawn into the window but not presented yet: a capture asked for earlier
    // still gets the frame that was shown, not the one being drawn.
    box.material.color = {0.1f, 0.2f, 0.95f, 1.0f};
    engine->Frame(1.0f / 60.0f);
    const RgbImage kept = renderer->ReadLastFrame();
    ASSERT_FALSE(kept.IsEmpty());
    EXPECT_TRUE(Reddish(PixelAt(kept, {0.0f, 0.5f, 0.0f})));
    // Once that frame is presented, it is the one read.
    renderer->Present();
    EXPECT_TRUE(Bluish(PixelAt(renderer->ReadLastFrame(), {0.0f, 0.5f, 0.0f})));
    window.Swap();
}

TEST_F(GlRendererTest, DrawingOffscreenGivesThePictureDrawnIntoTheWindow) {
    Mesh("Red", MeshKind::RoundedBox, {0.0f, 0.0f, 0.0f}, {0.9f, 0.15f, 0.1f, 1.0f});
    Mesh("Blue", MeshKind::Sphere, {0.0f, 1.0f, 5.0f}, {0.1f, 0.2f, 0.95f, 1.0f});
    const RgbImage direct = Draw();
    EXPECT_TRUE(renderer->DrawsIntoWindow());
    // The same engine drawn by a renderer that copies its frames in, as for a window without a
    // depth buffer.
    GlRendererOptions copying;
    copying.offscreen = true;
    auto other = std::make_unique<GlRenderer>(copying);
    std::string error;
    ASSERT_TRUE(other->Initialise(error)) << error;
    // Whatever the window held is gone: only the copy can bring the picture back.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    other->EndFrame();
    EXPECT_FALSE(other->DrawsIntoWindow());
    other->Present();
    const RgbImage copied = other->ReadLastFrame();
    window.Swap();
    ASSERT_EQ(copied.width, direct.width);
    ASSERT_EQ(copied.height, direct.height);
    // The same picture, up to the rounding of a value here and there.
    int largest = 0;
    for (std::size_t i = 0; i < direct.pixels.size(); ++i)
        largest = std::max(largest, std::abs(int(direct.pixels[i]) - int(copied.pixels[i])));
    EXPECT_LE(largest, 2);
    other.reset();
    ScreenCapture::SetCurrent(renderer);
}

TEST_F(GlRendererTest, DrawsShadowsParticlesPanelsAndLabels) {
    Mesh("Floor", MeshKind::Box, {0.0f, 0.0f, 0.0f}, {0.95f, 0.95f, 0.95f, 1.0f}).size = {6.0f, 1.0f, 6.0f};
    Mesh("Piece", MeshKind::Capsule, {0.0f, 1.0f, 0.0f}, {0.3f, 0.8f, 0.4f, 1.0f}).castsShadow = true;
    SceneObject& fx = engine->CreateObject("Sparkle");
    fx.GetTransform().SetLocalPosition({2.0f, 1.0f, 2.0f});
    fx.AddComponent<ParticleSystem>().duration = 5.0f;

    SceneObject& hud = engine->CreateObject("Hud");
    hud.GetTransform().SetLocalPosition({375.0f, 1200.0f, 0.0f});
    auto& panel = hud.AddComponent<Panel>();
    panel.size = {600.0f, 120.0f};
    panel.color = {0.0f, 0.0f, 0.0f, 0.8f};
    auto& label = hud.AddComponent<Label>();
    label.text = "Stage 1";
    label.size = 60.0f;
    label.color = {1.0f, 0.2f, 0.2f, 1.0f};
    SceneObject& hidden = engine->CreateObject("HiddenText");
    hidden.AddComponent<Label>().text = "never";
    hidden.SetActive(false);

    const RgbImage image = Draw(10);
    Keep(image, "effects");
    const GlFrameStats& stats = renderer->LastFrameStats();
    EXPECT_EQ(stats.shadows, 1);
    EXPECT_GT(stats.particles, 0);
    EXPECT_EQ(stats.panels, 1);
    EXPECT_EQ(stats.labels, 1);

    // The label's red glyphs over the dark panel, somewhere around its anchor.
    const CanvasLayout layout(static_cast<float>(image.width), static_cast<float>(image.height));
    const glm::vec2 anchor = layout.ToScreen({375.0f, 1200.0f});
    int red = 0, dark = 0;
    for (int dx = -100; dx <= 100; ++dx)
        for (int dy = -20; dy <= 20; ++dy) {
            const std::uint8_t* p = image.Pixel(static_cast<int>(anchor.x) + dx, image.height - 1 - (static_cast<int>(anchor.y) + dy));
            red += Reddish(p);
            dark += p[0] < 60 && p[1] < 60 && p[2] < 60;
        }
    EXPECT_GT(red, 50);
    EXPECT_GT(dark, 50);

    // The shadow darkens the floor beside the piece, on the side away from the light.
    const std::uint8_t* shaded = PixelAt(image, {0.45f, 0.5f, -0.45f});
    const std::uint8_t* lit = PixelAt(image, {2.5f, 0.5f, -2.5f});
    EXPECT_LT(shaded[0] + shaded[1] + shaded[2], lit[0] + lit[1] + lit[2] - 30) << int(shaded[0]) << "," << int(shaded[1]) << "," << int(shaded[2]) << " vs " << int(lit[0]) << "," << int(lit[1]) << "," << int(lit[2]);
}

// The largest boards hold about 300 objects; drawing them must leave the frame time to the game.
// What a frame of a full board costs is measured by bench/desktop.sh; here, that it is all there.
TEST_F(GlRendererTest, AFullBoardIsDrawnWithEveryTileAndShadow) {
    const RgbImage skyOnly = Draw();
    int coins = 0;
    for (int x = -6; x < 6; ++x)
        for (int z = -8; z < 8; ++z) {
            auto& tile = Mesh("Tile", MeshKind::RoundedBox, {x, 0.0f, z}, {0.8f, 0.8f, 0.9f, 1.0f});
            tile.size = {0.94f, 0.96f, 0.94f};
            tile.bevel = 0.1f;
            if ((x + z) % 3 == 0) {
                Mesh("Coin", MeshKind::Cylinder, {x, 1.0f, z}, {1.0f, 0.8f, 0.2f, 1.0f}).castsShadow = true;
                ++coins;
            }
        }
    Mesh("Piece", MeshKind::Sphere, {0.0f, 1.0f, 0.0f}, {0.9f, 0.5f, 0.2f, 1.0f}).castsShadow = true;
    const RgbImage image = Draw(2);
    Keep(image, "board");
    EXPECT_EQ(renderer->LastFrameStats().meshes, 12 * 16 + coins + 1);
    EXPECT_EQ(renderer->LastFrameStats().shadows, coins + 1);
    // Each tile's top in view (the camera sees 9 x 16 units), where no coin stands on it, shows the
    // tile where the sky was.
    for (int x = -4; x < 4; ++x)
        for (int z = -7; z < 7; ++z) {
            if ((x + z) % 3 == 0 || (x == 0 && z == 0)) continue;
            const glm::vec3 top{x + 0.3f, 0.5f, z + 0.3f};
            const std::uint8_t* p = PixelAt(image, top);
            const std::uint8_t* sky = PixelAt(skyOnly, top);
            EXPECT_GT(std::abs(p[0] - sky[0]) + std::abs(p[1] - sky[1]) + std::abs(p[2] - sky[2]), 30)
                << "tile " << x << ", " << z;
        }
}

}  // namespace
}  // namespace quorvale
