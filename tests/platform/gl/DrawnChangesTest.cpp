/*
 * Plays a scripted scene through the GL renderer and draws each frame twice, once only where it
 * changed and once whole, then requires the two pictures to match byte for byte. BuildBoard fills
 * the scene and stores pointers to the parts that Step moves by frame number, while PlaySlide
 * draws, reads back and compares. BuildBoard has to run before Step or PlaySlide, because those
 * pointers are null until then. The last test makes single changes instead and bounds how many
 * pixels each one costs.
 */
#include "platform/input/Camera.h"
#include "platform/input/Input.h"
#include "platform/render/Label.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Panel.h"
#include "platform/render/ParticleSystem.h"
#include "platform/gl/GlRenderer.h"
#include "platform/gl/PngEncoder.h"
#include "platform/runtime/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/ProgressBar.h"
#include "platform/window/Window.h"
#include "support/HiddenWindow.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace quorvale {
namespace {

const std::filesystem::path kChangesPictures = std::filesystem::path(QUORVALE_FIXTURES) / ".." / ".." / "assets" / "ui";

// A small board under the game's kind of camera with a HUD over it, in a hidden 450 x 800 window.
// A frame drawn only where it changed must come out as the same frame drawn whole.
class DrawnChangesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Without a window the engine stays empty, which the reset in TearDown accepts.
        if (!test::OpenHiddenWindow(window)) return;
        std::string error;
        engine = std::make_unique<Engine>();
        engine->AddSystem<Input>().SetScreenSize(window.Size().x, window.Size().y);
        GlRendererOptions look;
        look.spriteFolder = kChangesPictures;
        renderer = &engine->AddSystem<GlRenderer>(look);
        ASSERT_TRUE(renderer->Initialise(error)) << error;
        SceneObject& eye = engine->CreateObject("Main Camera");
        eye.tag = "MainCamera";
        camera = &eye.AddComponent<Camera>();
        // Half the height in view: 16 units tall and, at 450 x 800, 16 * 450 / 800 = 9 units wide.
        camera->orthographicSize = 8.0f;
        eye.GetTransform().SetLocalPosition({0.0f, 20.0f, 0.0f});
        // Turned to look straight down, so x runs across the screen and z up it.
        eye.GetTransform().SetLocalEulerAngles({90.0f, 0.0f, 0.0f});
    }
    // The renderer's GL objects must go while the window's context still exists.
    void TearDown() override { engine.reset(); }

    MeshRenderer& Mesh(MeshKind kind, const glm::vec3& at, const glm::vec4& color) {
        SceneObject& object = engine->CreateObject("Mesh");
        object.GetTransform().SetLocalPosition(at);
        auto& mesh = object.AddComponent<MeshRenderer>();
        mesh.mesh = kind;
        mesh.material.color = color;
        return mesh;
    }

    void BuildBoard() {
        for (int x = -2; x <= 2; ++x)
            for (int z = -4; z <= 4; ++z) {
                MeshRenderer& tile = Mesh(MeshKind::RoundedBox, {x, 0.0f, z}, {0.82f, 0.84f, 0.92f, 1.0f});
                tile.size = {0.94f, 0.96f, 0.94f};
                tile.bevel = 0.1f;
                // The second tile of the piece's row, which Step drops once the piece has moved
                // past it.
                if (x == -1 && z == 0) falling = &tile.Object();
            }
        piece = &Mesh(MeshKind::RoundedBox, {-2.0f, 1.0f, 0.0f}, {0.95f, 0.55f, 0.2f, 1.0f});
        piece->castsShadow = true;
        rock = &Mesh(MeshKind::Sphere, {1.0f, 1.0f, 0.0f}, {0.5f, 0.45f, 0.4f, 1.0f});
        rock->castsShadow = true;
        SceneObject& coin = engine->CreateObject("Sparkle");
        coin.GetTransform().SetLocalPosition({0.0f, 1.0f, 3.0f});
        sparkle = &coin.AddComponent<ParticleSystem>();
        // Kept silent until Step plays it, so the first frames hold no particles.
        sparkle->Stop();
        sparkle->duration = 0.4f;

        SceneObject& hud = engine->CreateObject("Hud");
        hud.GetTransform().SetLocalPosition({375.0f, 1230.0f, 0.0f});
        auto& band = hud.AddComponent<Panel>();
        band.size = {700.0f, 110.0f};
        band.cornerRadius = 30.0f;
        band.color = {0.1f, 0.1f, 0.2f, 0.6f};
        clock = &hud.AddComponent<Label>();
        clock->size = 48.0f;
        clock->color = {1.0f, 1.0f, 1.0f, 1.0f};
        SceneObject& bottom = engine->CreateObject("Bottom");
        bottom.GetTransform().SetLocalPosition({375.0f, 100.0f, 0.0f});
        pause = &bottom.AddComponent<Button>();
        pause->size = {260.0f, 90.0f};
        pause->text = "Pause";
        progress = &bottom.AddComponent<ProgressBar>();
        progress->position = {0.0f, 80.0f};
        progress->size = {500.0f, 24.0f};
    }

    // Frame `frame` of a scripted slide: the piece slides right, the tile it left falls and
    // tumbles as it fades, the rock is pushed ahead and off the board, a coin sparkles, the clock
    // ticks, a button is held and the bar fills.
    void Step(int frame) {
        const float t = static_cast<float>(frame) / 60.0f;
        // Eight units a second: x is 0 at frame 15, reaches 2 at frame 30 and stays there.
        const float x = std::min(-2.0f + t * 8.0f, 2.0f);
        piece->Object().GetTransform().SetLocalPosition({x, 1.0f, 0.0f});
        if (x > -0.5f) {
            // Starts at frame 12, where x is -0.4 and fall 0.15. The tile is fully faded once fall
            // reaches 2.5, at frame 24. Stepping back to an earlier frame does not put the tile
            // back, since it is left alone below -0.5.
            const float fall = (x + 0.5f) * 1.5f;
            falling->GetTransform().SetLocalPosition({-1.0f, -fall * fall, 0.0f});
            falling->GetTransform().SetLocalEulerAngles({fall * 40.0f, fall * 25.0f, fall * 60.0f});
            falling->GetComponent<MeshRenderer>()->material.color.a = std::max(0.0f, 1.0f - fall * 0.4f);
        }
        // The rock rests at 1 until the piece passes 0, then keeps one unit ahead. Beyond 2.5 it
        // sinks three units for each unit moved, so it ends at x 3, y -0.5.
        const float rockX = std::max(1.0f, x + 1.0f);
        rock->Object().GetTransform().SetLocalPosition({rockX, rockX > 2.5f ? 1.0f - (rockX - 2.5f) * 3.0f : 1.0f, 0.0f});
        if (frame == 12) sparkle->Play();
        // Integer division changes the text once in ten frames, so the frames between leave the
        // label untouched.
        clock->text = "0:0" + std::to_string(frame / 10);
        pause->SetPressed(frame >= 20 && frame < 26);
        // Rises by 0.2 every eight frames and is full from frame 40.
        progress->value = static_cast<float>(frame / 8) * 0.2f;
    }

    // Totals over a slide: drawn sums what the passes in parts drew and pixels what whole frames
    // would have taken, so their ratio is the share of work done.
    struct Compared {
        int frames = 0;
        int inParts = 0;  // drawn only where they changed
        int differing = 0;
        long long drawn = 0, pixels = 0;
    };
    // Plays the slide; every frame is drawn as the game draws it, then whole, and both compared.
    Compared PlaySlide(int frames) {
        Compared compared;
        for (int frame = 0; frame < frames; ++frame) {
            Step(frame);
            engine->Frame(1.0f / 60.0f);
            // Copied before EndFrame draws again, so the counts belong to the pass in parts.
            const GlFrameStats stats = renderer->LastFrameStats();
            renderer->Present();
            const RgbImage parts = renderer->ReadLastFrame();
            renderer->SetDrawingChangesOnly(false);
            // Draws the same scene again without advancing the engine, so particles and animation
            // stand still between the two pictures.
            renderer->EndFrame();
            // Back on before the next Step, or the following frame would be drawn whole as well.
            renderer->SetDrawingChangesOnly(true);
            renderer->Present();
            const RgbImage whole = renderer->ReadLastFrame();
            window.Swap();
            ++compared.frames;
            compared.drawn += stats.drawnPixels;
            compared.pixels += static_cast<long long>(whole.width) * whole.height;
            compared.inParts += stats.drawnPixels < static_cast<long long>(whole.width) * whole.height;
            if (parts.pixels != whole.pixels) {
                ++compared.differing;
                Keep(parts, "parts-" + std::to_string(frame));
                Keep(whole, "whole-" + std::to_string(frame));
            }
        }
        return compared;
    }
    void Keep(const RgbImage& image, const std::string& name) {
        const char* folder = std::getenv("QUORVALE_TEST_SHOTS");
        // An unset or empty variable means no pictures are written.
        if (!folder || !*folder) return;
        PngEncoder::Register();
        EXPECT_TRUE(Png::Save(image, std::filesystem::path(folder) / (name + ".png")));
    }

    // Declared before the engine, so it is also destroyed after it.
    Window window;
    std::unique_ptr<Engine> engine;
    GlRenderer* renderer = nullptr;
    Camera* camera = nullptr;
    SceneObject* falling = nullptr;
    MeshRenderer* piece = nullptr;
    MeshRenderer* rock = nullptr;
    ParticleSystem* sparkle = nullptr;
    Label* clock = nullptr;
    Button* pause = nullptr;
    ProgressBar* progress = nullptr;
};

TEST_F(DrawnChangesTest, ASlideDrawnWhereItChangedLooksAsDrawnWhole) {
    BuildBoard();
    // The slide ends at frame 30, so the later frames change little. The bound below lets five of
    // the 45 be drawn whole.
    const Compared compared = PlaySlide(45);
    EXPECT_EQ(compared.differing, 0) << "of " << compared.frames << " frames";
    // Most frames were drawn in parts, and together they drew far less than whole frames would.
    EXPECT_GE(compared.inParts, 40);
    EXPECT_LT(compared.drawn, compared.pixels / 3);
    EXPECT_NE(renderer->FrameKeeping(), GlFrameTarget::Keeping::Unknown);
}

TEST_F(DrawnChangesTest, DrawnOffscreenTheSlideLooksTheSameToo) {
    // Asked for before the first frame, so the whole slide takes the offscreen path.
    renderer->DistrustWindowBuffer();
    BuildBoard();
    const Compared compared = PlaySlide(30);
    EXPECT_EQ(renderer->FrameKeeping(), GlFrameTarget::Keeping::Offscreen);
    EXPECT_FALSE(renderer->DrawsIntoWindow());
    EXPECT_EQ(compared.differing, 0) << "of " << compared.frames << " frames";
    EXPECT_GE(compared.inParts, 25);
}

TEST_F(DrawnChangesTest, AStillFrameDrawsNothingAMoveLittleAndTheCameraAll) {
    BuildBoard();
    // Frames that differ, so that what the window's buffer keeps is known.
    for (int i = 0; i < 4; ++i) {
        // Steps 0, 5, 0, 0: the last two are alike, so the "nothing" case starts from a settled
        // picture.
        Step(i < 2 ? i * 5 : 0);
        engine->Frame(1.0f / 60.0f);
        renderer->Present();
        window.Swap();
    }
    const long long all = static_cast<long long>(window.DrawableSize().x) * window.DrawableSize().y;
    // One change and the inclusive bounds on the pixels it may draw. A negative most stands for a
    // whole frame at whatever size the window has after the change.
    struct Case {
        const char* what;
        std::function<void()> change;
        long long least, most;  // pixels drawn
    };
    // The cases build on each other in this order. The resize comes last because it makes the
    // value of all out of date.
    const Case cases[] = {
        {"nothing", [] {}, 0, 0},
        {"the piece a little", [&] { piece->Object().GetTransform().SetLocalPosition({-1.9f, 1.0f, 0.0f}); }, 1, all / 20},
        {"the clock's text", [&] { clock->text = "0:09"; }, 1, all / 20},
        {"the camera", [&] { camera->orthographicSize = 8.5f; }, all, all},
        {"the window's size", [&] { SDL_SetWindowSize(SDL_GetWindowFromID(window.Id()), 500, 800); }, 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        engine->Frame(1.0f / 60.0f);
        const GlFrameStats stats = renderer->LastFrameStats();
        renderer->Present();
        window.Swap();
        if (c.most < 0) {
            // The size is read again here, after the resize.
            EXPECT_EQ(stats.drawnPixels, static_cast<long long>(window.DrawableSize().x) * window.DrawableSize().y);
            continue;
        }
        EXPECT_GE(stats.drawnPixels, c.least);
        EXPECT_LE(stats.drawnPixels, c.most);
    }
}

}  // namespace
}  // namespace quorvale
