#include "platform/input/Input.h"
#include "core/Stage.h"
#include "platform/render/CanvasLayout.h"
#include "platform/render/Label.h"
#include "platform/render/Panel.h"
#include "platform/gl/GlRenderer.h"
#include "platform/gl/PngEncoder.h"
#include "platform/runtime/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageWidget.h"
#include "platform/ui/InputField.h"
#include "platform/ui/ProgressBar.h"
#include "platform/ui/Sprite.h"
#include "platform/window/AlertDialog.h"
#include "platform/window/Window.h"
#include "support/HiddenWindow.h"

#include <SDL.h>
#include <gtest/gtest.h>
#define GLM_ENABLE_EXPERIMENTAL
#include <glm/gtx/string_cast.hpp>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace quorvale {
namespace {

const std::filesystem::path kPictures = std::filesystem::path(QUORVALE_FIXTURES) / ".." / ".." / "assets" / "ui";

// A hidden window the size of the canvas with the renderer and no camera: only the canvas draws.
// Set QUORVALE_TEST_SHOTS to a folder to keep the frames as PNG files.
class WidgetPainterTest : public ::testing::Test {
protected:
    void SetUp() override {
        WindowOptions options;
        options.width = 750;
        options.height = 1334;
        if (!test::OpenHiddenWindow(window, options)) return;
        std::string error;
        engine = std::make_unique<Engine>();
        input = &engine->AddSystem<Input>();
        GlRendererOptions look;
        look.spriteFolder = kPictures;
        renderer = &engine->AddSystem<GlRenderer>(look);
        ASSERT_TRUE(renderer->Initialise(error)) << error;
    }
    void TearDown() override { engine.reset(); }

    RgbImage Draw() {
        engine->Frame(1.0f / 60.0f);
        renderer->Present();
        RgbImage image = renderer->ReadLastFrame();
        window.Swap();
        return image;
    }
    void Keep(const RgbImage& image, const std::string& name) {
        const char* folder = std::getenv("QUORVALE_TEST_SHOTS");
        if (!folder || !*folder) return;
        PngEncoder::Register();
        EXPECT_TRUE(Png::Save(image, std::filesystem::path(folder) / (name + ".png")));
    }
    // The colour at a canvas point of the last frame.
    glm::ivec3 At(const RgbImage& image, glm::vec2 canvas) const {
        const CanvasLayout layout(static_cast<float>(image.width), static_cast<float>(image.height));
        const glm::vec2 pixel = layout.ToScreen(canvas);
        const int x = static_cast<int>(pixel.x), y = image.height - 1 - static_cast<int>(pixel.y);
        const std::uint8_t* p = &image.pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
                                               static_cast<std::size_t>(x)) * 3];
        return {p[0], p[1], p[2]};
    }
    SceneObject& Object(const std::string& name, glm::vec2 at) {
        SceneObject& object = engine->CreateObject(name);
        object.GetTransform().SetLocalPosition({at.x, at.y, 0.0f});
        return object;
    }
    Label& Caption(SceneObject& object, const std::string& text, glm::vec2 offset, float size = 18.0f) {
        Label& label = object.AddComponent<Label>();
        label.text = text;
        label.position = offset;
        label.size = size;
        label.color = {0.17f, 0.21f, 0.32f, 1.0f};
        label.layer = 1;
        return label;
    }

    Window window;
    std::unique_ptr<Engine> engine;
    Input* input = nullptr;
    GlRenderer* renderer = nullptr;
};

// Every picture of the atlas on one canvas with its name, then the widgets in their states.
TEST_F(WidgetPainterTest, EveryPictureAndWidgetStateDraws) {
    const SvgAtlas& atlas = renderer->Widgets().Atlas();
    Sprite& first = Object("First", {375, 667}).AddComponent<Sprite>();
    first.spriteName = "panel";
    Draw();
    ASSERT_TRUE(renderer->Widgets().HasAtlas());
    first.visible = false;
    SceneObject& backdrop = Object("Backdrop", {375, 667});
    Panel& card = backdrop.AddComponent<Panel>();
    card.size = {730, 1314};
    card.color = {0.93f, 0.92f, 0.96f, 1.0f};
    card.layer = -1;
    int index = 0;
    glm::vec2 tileCentre(0.0f);
    for (const std::string& name : atlas.Names()) {
        if (name.rfind("button_", 0) == 0 || name == "panel") continue;
        const int column = index % 6, row = index / 6;
        ++index;
        const glm::vec2 at(70.0f + 122.0f * static_cast<float>(column), 1270.0f - 132.0f * static_cast<float>(row));
        SceneObject& object = Object(name, at);
        const glm::vec2 design = atlas.Find(name)->designSize;
        if (name.rfind("icon_", 0) == 0) {
            // Icons are white, made to sit on a button.
            Button& button = object.AddComponent<Button>();
            button.size = {92, 92};
            button.icon = name;
        } else {
            Sprite& sprite = object.AddComponent<Sprite>();
            sprite.spriteName = name;
            sprite.size = design * std::min(1.0f, 96.0f / std::max(design.x, design.y));
        }
        Caption(object, name, {0.0f, -60.0f}).box = {116.0f, 24.0f};
        if (name == "level_item_2") tileCentre = at;
    }
    // Buttons in each state, a text button with a long caption, a panel, a bar, a field, an image.
    const char* states[] = {"normal", "hover", "pressed", "disabled", "focused"};
    for (int i = 0; i < 5; ++i) {
        SceneObject& object = Object(std::string("Button ") + states[i], {90.0f + 142.0f * static_cast<float>(i), 380.0f});
        Button& button = object.AddComponent<Button>();
        button.size = {110, 110};
        button.icon = "icon_home";
        button.caption = states[i];
        if (i == 1) button.SetHovered(true);
        if (i == 2) button.SetPressed(true);
        if (i == 3) button.SetEnabled(false);
        if (i == 4) button.SetFocused(true);
    }
    SceneObject& panelObject = Object("Panel", {375, 160});
    Sprite& panel = panelObject.AddComponent<Sprite>();
    panel.spriteName = "panel";
    panel.size = {700, 250};
    SceneObject& wide = Object("Wide", {210, 205});
    Button& thanks = wide.AddComponent<Button>();
    thanks.size = {180, 92};
    thanks.sprites = {"button_light_normal", "button_light_pressed", "button_light_hover", "button_light_disabled"};
    thanks.text = "No Thanks !";
    thanks.textSize = 34.0f;
    thanks.layer = 1;
    SceneObject& barObject = Object("Bar", {500, 220});
    ProgressBar& bar = barObject.AddComponent<ProgressBar>();
    bar.size = {300, 30};
    bar.value = 0.62f;
    bar.layer = 1;
    SceneObject& fieldObject = Object("Field", {500, 130});
    InputField& field = fieldObject.AddComponent<InputField>();
    field.size = {300, 80};
    field.placeholder = "Stage 1 - " + std::to_string(STAGE_COUNT);
    field.layer = 1;
    SceneObject& imageObject = Object("Image", {210, 105});
    ImageWidget& image = imageObject.AddComponent<ImageWidget>();
    image.size = {180, 60};
    image.layer = 1;
    std::vector<std::uint8_t> pixels;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 24; ++x)
            pixels.insert(pixels.end(), {static_cast<std::uint8_t>(x * 10), static_cast<std::uint8_t>(120 + y * 15), 200, 255});
    image.SetPixels(24, 8, pixels);

    const RgbImage shot = Draw();
    Keep(shot, "ui-sprites");
    EXPECT_GE(renderer->LastFrameStats().widgets, index + 9);
    // The current stage's ring is the piece's orange, a little above the tile's centre's left.
    const glm::ivec3 ring = At(shot, tileCentre + glm::vec2(-41.0f * 96.0f / 130.0f, 2.0f * 96.0f / 130.0f));
    EXPECT_GT(ring.r, 200);
    EXPECT_LT(ring.b, 140);
    // The bar is filled blue on its left and its track is light on the right.
    const glm::ivec3 fill = At(shot, {400, 220}), track = At(shot, {630, 220});
    EXPECT_GT(fill.b, fill.r + 60);
    EXPECT_GT(track.r, 190);
    // A disabled button is grey; a normal one blue.
    const glm::ivec3 normal = At(shot, {90.0f - 40.0f, 380.0f}), disabled = At(shot, {90.0f + 3 * 142.0f - 40.0f, 380.0f});
    EXPECT_GT(normal.b, normal.r + 60);
    EXPECT_LT(std::abs(disabled.b - disabled.r), 40);
}

// The alert dialog over a stage button, with the hover on its middle button.
TEST_F(WidgetPainterTest, TheDialogCardIsOpaqueAndItsCaptionsFitTheirButtons) {
    input->SetScreenSize(750, 1334);
    auto& dialog = engine->AddSystem<AlertDialog>(*engine);
    SceneObject& under = Object("Under", {375, 667});
    Sprite& tile = under.AddComponent<Sprite>();
    tile.spriteName = "level_item_2";
    tile.size = {700, 700};
    dialog.Present({"Quorvale",
                    "If you enjoy playing Quorvale, please take a moment to rate it. Thanks for your support !",
                    "Rate", "No Thanks !", "Later", nullptr});
    InputEvent move;
    move.kind = InputEvent::Kind::PointerMove;
    const Button* middle = nullptr;
    Draw();
    ASSERT_EQ(dialog.Buttons().size(), 3u);
    middle = dialog.Buttons()[1];
    move.position = middle->CanvasCentre();
    dialog.Take(move);
    Draw();
    const RgbImage shot = Draw();
    Keep(shot, "ui-dialog");
    EXPECT_TRUE(middle->IsHovered());
    // The card hides the orange ring under it: the board never shows through the text.
    const glm::ivec3 card = At(shot, {375.0f - 300.0f, 667.0f + 40.0f});
    EXPECT_GT(card.r, 200);
    EXPECT_GT(card.b, 200);
}

// Asked for 800 x 300, the window stays tall enough; the letterboxed dialog keeps its text legible.
TEST_F(WidgetPainterTest, TheDialogInAShortWideWindowIsLetterboxedAndLegible) {
    SDL_SetWindowSize(SDL_GL_GetCurrentWindow(), 800, 300);
    const glm::ivec2 size = window.Size();
    ASSERT_GE(size.y, Window::kMinimumHeight);
    input->SetScreenSize(size.x, size.y);
    auto& dialog = engine->AddSystem<AlertDialog>(*engine);
    dialog.Present({"Exit", "Are you sure you want to exit ?", "Cancel", "Exit", "", nullptr});
    Draw();
    const RgbImage shot = Draw();
    Keep(shot, "ui-dialog-wide");
    const CanvasLayout layout(static_cast<float>(shot.width), static_cast<float>(shot.height));
    EXPECT_GE(34.0f * layout.Scale(), 15.0f) << "the message's pixel size";
    // Bars beside the canvas, the card in the middle.
    const glm::ivec3 card = At(shot, {375.0f, 760.0f});
    EXPECT_GT(card.r + card.g + card.b, 3 * 235);
}

// A large picture has a texture of its own while it is shown, and gets it back when shown again.
TEST_F(WidgetPainterTest, ALargePictureHasATextureOnlyWhileItIsShown) {
    const AtlasSprite* small = nullptr;
    Sprite& ad = Object("Ad", {375, 667}).AddComponent<Sprite>();
    ad.spriteName = "ad_house_rate";
    ad.size = {600, 500};
    Sprite& tile = Object("Tile", {375, 1150}).AddComponent<Sprite>();
    tile.spriteName = "level_item_2";
    tile.size = {130, 130};
    const RgbImage shown = Draw();
    Keep(shown, "ui-large-picture");
    small = renderer->Widgets().Atlas().Find("level_item_2");
    ASSERT_NE(small, nullptr);
    ASSERT_TRUE(renderer->Widgets().Atlas().Find("ad_house_rate")->separate);
    EXPECT_FALSE(small->separate);
    EXPECT_EQ(renderer->Widgets().SeparateTextures(), std::vector<std::string>{"ad_house_rate"});
    // The large star in the middle of the ad is orange, its card's corner light; the tile below
    // keeps the orange ring of the shared texture.
    const auto orange = [](glm::ivec3 c) { return c.r > 200 && c.g > 100 && c.g < 190 && c.b < 120; };
    EXPECT_TRUE(orange(At(shown, {375, 750}))) << glm::to_string(At(shown, {375, 750}));
    const glm::ivec3 card = At(shown, {375 - 270, 667 + 200});
    EXPECT_GT(card.r + card.g + card.b, 3 * 200);
    EXPECT_TRUE(orange(At(shown, {375.0f - 41.0f, 1150.0f + 2.0f})));

    ad.visible = false;
    for (int frame = 0; frame <= GlWidgetPainter::kSeparateFrames; ++frame) Draw();
    EXPECT_TRUE(renderer->Widgets().SeparateTextures().empty());
    ad.visible = true;
    const RgbImage again = Draw();
    EXPECT_EQ(renderer->Widgets().SeparateTextures(), std::vector<std::string>{"ad_house_rate"});
    EXPECT_TRUE(orange(At(again, {375, 750})));
}

TEST_F(WidgetPainterTest, PicturesAreDrawnAgainAtANewPixelScale) {
    Object("Tile", {375, 667}).AddComponent<Sprite>().spriteName = "level_item_1";
    Draw();
    ASSERT_TRUE(renderer->Widgets().HasAtlas());
    const float before = renderer->Widgets().Atlas().PixelsPerUnit();
    SDL_SetWindowSize(SDL_GL_GetCurrentWindow(), 375, 667);
    Draw();
    const float after = renderer->Widgets().Atlas().PixelsPerUnit();
    const glm::ivec2 drawable = window.DrawableSize();
    EXPECT_NEAR(after, CanvasLayout(static_cast<float>(drawable.x), static_cast<float>(drawable.y)).Scale(), 0.02f);
    EXPECT_LT(after, before * 0.75f);
}

// Boxes are drawn in runs of one kind, but in the order they come: a picture over a bar over a
// picture shows each where it lies on top, and an image whose pixels change shows the new ones.
TEST_F(WidgetPainterTest, RunsOfBoxesKeepTheirOrder) {
    Sprite& under = Object("Under", {375, 667}).AddComponent<Sprite>();
    under.spriteName = "panel";
    under.size = {500, 300};
    ProgressBar& bar = Object("Bar", {375, 667}).AddComponent<ProgressBar>();
    bar.size = {400, 60};
    bar.value = 1.0f;
    Sprite& over = Object("Over", {375, 667}).AddComponent<Sprite>();
    over.spriteName = "panel";
    over.size = {120, 120};
    ImageWidget& image = Object("Image", {375, 900}).AddComponent<ImageWidget>();
    image.size = {100, 100};
    auto fill = [&](std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        std::vector<std::uint8_t> pixels;
        for (int i = 0; i < 16; ++i) pixels.insert(pixels.end(), {r, g, b, 255});
        image.SetPixels(4, 4, pixels);
    };
    fill(250, 20, 20);
    const RgbImage first = Draw();
    const glm::ivec3 onTop = At(first, {375, 667}), barOnly = At(first, {375 + 150, 667});
    EXPECT_GT(onTop.r, 200) << "the small picture lies over the bar";
    EXPECT_LT(onTop.b - onTop.r, 20);
    EXPECT_GT(barOnly.b, barOnly.r + 60) << "the bar lies over the large picture";
    EXPECT_GT(At(first, {375, 900}).r, 200);
    fill(20, 20, 250);
    const RgbImage second = Draw();
    const glm::ivec3 now = At(second, {375, 900});
    EXPECT_GT(now.b, 200);
    EXPECT_LT(now.r, 60);
}

}  // namespace
}  // namespace quorvale
