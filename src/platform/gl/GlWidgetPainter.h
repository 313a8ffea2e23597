#pragma once
// Draws the canvas widgets with OpenGL: sprites from the SVG atlas (nine-part pictures stretched
// at their edges), buttons with their state's picture, icon, fitted text, caption and keyboard
// focus ring, progress bars, text fields, run-time images, and labels fitted into a box. The atlas
// is rasterised at the window's pixels per canvas unit and again whenever that scale changes, so
// pictures stay crisp through resizes and moves between screens of another density.
#include "platform/render/CanvasLayout.h"
#include "platform/svg/SvgAtlas.h"
#include "platform/gl/GlProgram.h"

#include "platform/gl/GlApi.h"
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <array>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace quorvale {

class Button;
class GlTextCache;
class ImageWidget;
class InputField;
class Label;
class ProgressBar;
class Sprite;
class Widget;

class GlWidgetPainter {
public:
    // A change of scale smaller than this share keeps the atlas (a window being dragged wider).
    static constexpr float kRebuildShare = 0.02f;

    GlWidgetPainter() = default;
    ~GlWidgetPainter();
    GlWidgetPainter(const GlWidgetPainter&) = delete;
    GlWidgetPainter& operator=(const GlWidgetPainter&) = delete;

    // Builds the shader and quad in the current context. The pictures come from `folder`
    // (rasterised on first use).
    bool Initialise(std::filesystem::path folder, std::string& error);
    // Deletes every GL object of the painter in the current context; Initialise starts it again
    // (the atlas then comes back from its cache).
    void Release();
    // Where built atlases are kept between runs (SvgAtlas::BuildCached); empty for none.
    void SetCacheFolder(std::filesystem::path folder) { _cacheFolder = std::move(folder); }

    // Starts a canvas pass on a screen of the given pixels; rebuilds the atlas if the scale moved.
    void Begin(const CanvasLayout& layout, int width, int height, GlTextCache* text);
    void Draw(const Widget& widget);
    // A label with a fitting box.
    void DrawFitted(const Label& label, const glm::vec2& anchor);
    // Ends the pass and puts back the blending the renderer uses.
    void End();

    // Widgets drawn since Begin, and the atlas in use (for tests).
    int Drawn() const { return _drawn; }

    // What the texts drawn since ResetTexts came to: the smallest font in pixels and its text,
    // and the texts that did not fit their boxes at the legible minimum.
    struct TextRecord {
        float smallestPixels = 0.0f;  // 0 while no text was drawn
        std::string smallest;
        std::vector<std::string> overflowing;
        // Every text drawn, in drawing order.
        std::vector<std::string> drawn;
        void Note(const std::string& text, float pixels);
    };
    void ResetTexts() { _texts = {}; }
    TextRecord& Texts() { return _texts; }
    const TextRecord& Texts() const { return _texts; }
    const SvgAtlas& Atlas() const { return _atlas; }
    bool HasAtlas() const { return _atlasTexture != 0; }

    // Draws a picture of the atlas over a canvas box; false when there is no such picture.
    bool DrawSprite(const std::string& name, const glm::vec2& centre, const glm::vec2& size, const glm::vec4& tint);

private:
    void DrawButton(const Button& button);
    void DrawProgress(const ProgressBar& bar);
    void DrawField(const InputField& field);
    void DrawImage(const ImageWidget& image);
    void DrawRounded(const glm::vec2& centre, const glm::vec2& size, float radius, const glm::vec4& color);
    // Text fitted into a box (canvas units) and placed in it; left, centred or right.
    void DrawText(const std::string& text, const glm::vec2& centre, const glm::vec2& box, float size, bool bold,
                  const glm::vec4& color, int alignment);
    void RebuildAtlas(float pixelsPerUnit);

    enum class Mode { Picture, Rounded, Text, Image };
    // Queues a box of window pixels with its texture coordinates (u0, v0 top, u1, v1 bottom),
    // colour and corner radius. Boxes of one mode and texture in a row are drawn in one call,
    // at the next change of either or at Flush.
    void Quad(Mode mode, GLuint texture, const glm::vec4& pixels, const glm::vec4& uv, const glm::vec4& color,
              float radius = 0.0f);
    void Flush();

    struct QuadVertex {
        float x, y, u, v, r, g, b, a, unitX, unitY, width, height, radius;
    };

    std::array<GlProgram, 4> _programs;
    std::vector<QuadVertex> _pending;
    Mode _pendingMode = Mode::Picture;
    GLuint _pendingTexture = 0;
    GLuint _vao = 0, _vbo = 0;
    GLuint _atlasTexture = 0;
    SvgAtlas _atlas;
    std::filesystem::path _folder;
    std::filesystem::path _cacheFolder;
    bool _atlasFailed = false;
    std::set<std::string> _missing;
    struct Image {
        GLuint texture = 0;
        int revision = -1;
        std::weak_ptr<char> life;
    };
    std::map<const ImageWidget*, Image> _images;
    CanvasLayout _layout{1.0f, 1.0f};
    int _width = 0, _height = 0;
    GlTextCache* _text = nullptr;
    int _drawn = 0;
    TextRecord _texts;
};

}  // namespace quorvale
