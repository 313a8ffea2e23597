#pragma once
// Draws the canvas widgets with OpenGL: sprites from the SVG atlas (nine-part pictures stretched
// at their edges), buttons with their state's picture, icon, fitted text, caption and keyboard
// focus ring, progress bars, text fields, run-time images, and labels fitted into a box. A frame's
// widgets are first laid out as quads (boxes of window pixels with their picture and colour); the
// renderer then draws the quads it wants, in order, so it can draw again only what changed. The atlas
// is rasterised at the window's pixels per canvas unit and again whenever that scale changes, so
// pictures stay crisp through resizes and moves between screens of another density.
#include "platform/render/CanvasLayout.h"
#include "platform/render/FrameDamage.h"
#include "platform/svg/SvgAtlas.h"
#include "platform/ui/TextLayoutCheck.h"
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

    // Forgets the quads of the last frame.
    void ClearQuads();
    // Starts laying out on a screen of the given pixels; rebuilds the atlas if the scale moved.
    void Begin(const CanvasLayout& layout, int width, int height, GlTextCache* text);
    // Lays out the widget's quads.
    void Draw(const Widget& widget);
    // Lays out a label with a fitting box.
    void DrawFitted(const Label& label, const glm::vec2& anchor);

    // The quads laid out since ClearQuads, in drawing order.
    std::size_t QuadCount() const { return _quads.size(); }
    // The pixels a quad may touch, and a signature of everything that sets them.
    PixelRect QuadBounds(std::size_t quad) const;
    std::uint64_t QuadSignature(std::size_t quad) const;
    // Draws these quads, in the order given, on a screen of the frame's size; the blending the
    // renderer uses is put back after.
    void DrawQuads(const std::vector<std::uint32_t>& quads);
    // Changes whenever the atlas's pictures change.
    int AtlasGeneration() const { return _atlasGeneration; }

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
        // Where the texts in the column were drawn, for TextLayoutCheck.
        std::vector<PlacedText> placed;
        void Note(const std::string& text, float pixels);
    };
    // The area a text of this canvas layer may show in, in window pixels: the menu column for
    // the strip's layers, else the window.
    glm::vec4 TextArea(int layer) const;
    void ResetTexts() { _texts = {}; }
    TextRecord& Texts() { return _texts; }
    const TextRecord& Texts() const { return _texts; }
    const SvgAtlas& Atlas() const { return _atlas; }
    bool HasAtlas() const { return _atlasTexture != 0; }
    // The large pictures that have a texture now; each lets it go after this many frames undrawn.
    std::vector<std::string> SeparateTextures() const;
    static constexpr int kSeparateFrames = 120;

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
                  const glm::vec4& color, int alignment, int layer);
    void RebuildAtlas(float pixelsPerUnit);

    enum class Mode { Picture, Rounded, Text, Image };
    // Lays out a box of window pixels with its texture coordinates (u0, v0 top, u1, v1 bottom),
    // colour and corner radius; `content` tells apart what the texture shows (a text, an image's
    // revision). Boxes of one mode and texture in a row are drawn in one call.
    void Quad(Mode mode, GLuint texture, const glm::vec4& pixels, const glm::vec4& uv, const glm::vec4& color,
              float radius = 0.0f, std::uint64_t content = 0);

    struct QuadVertex {
        float x, y, u, v, r, g, b, a, unitX, unitY, width, height, radius;
    };

    struct LaidQuad {
        Mode mode;
        GLuint texture;
        std::uint64_t content;
    };

    std::array<GlProgram, 4> _programs;
    // Six vertices a quad.
    std::vector<QuadVertex> _vertices;
    std::vector<LaidQuad> _quads;
    std::vector<QuadVertex> _drawing;
    int _atlasGeneration = 0;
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
    // Textures of the atlas's large pictures, each made when first drawn and let go after
    // kSeparateFrames frames undrawn; `content` is new for each texture made.
    struct SeparatePicture {
        GLuint texture = 0;
        std::uint64_t content = 0;
        int lastDrawn = 0;
    };
    std::map<std::string, SeparatePicture, std::less<>> _separate;
    std::uint64_t _separateMade = 0;
    // Large pictures whose pixels could not be read back, until the atlas is built again.
    std::set<std::string, std::less<>> _unreadable;
    int _frame = 0;
    // The texture of a large picture, made now if need be; null when its pixels cannot be had.
    const SeparatePicture* Separate(const std::string& name, const AtlasSprite& sprite);
    void ReleaseSeparate();
    CanvasLayout _layout{1.0f, 1.0f};
    int _width = 0, _height = 0;
    GlTextCache* _text = nullptr;
    int _drawn = 0;
    TextRecord _texts;
};

}  // namespace quorvale
