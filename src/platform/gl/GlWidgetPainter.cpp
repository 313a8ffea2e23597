/*
 * Turns widgets into a list of textured quads in window pixels and draws chosen quads from that
 * list in batches. Begin takes the layout, refreshes the picture atlas and drops images of dead
 * widgets; Draw and DrawFitted then break widgets and labels into sprites, rounded boxes, texts
 * and images, which end up in Quad. Nothing reaches the screen until DrawQuads, while QuadBounds
 * and QuadSignature give a recorded quad's area and a fingerprint of its look. Quads hold texture
 * names, not textures, so those textures must still exist when DrawQuads runs. Begin leaves the
 * list alone; ClearQuads empties it and advances the count that ages large pictures.
 */
#include "platform/gl/GlWidgetPainter.h"

#include "platform/log/Log.h"
#include "platform/render/Label.h"
#include "platform/gl/GlTextCache.h"
#include "platform/runtime/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageWidget.h"
#include "platform/ui/InputField.h"
#include "platform/ui/ProgressBar.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/TextFit.h"

#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace quorvale {

namespace {

// Rectangles in window pixels (origin bottom-left) with texture coordinates, colour and, for
// rounded boxes, the box's size and corner radius per vertex, so that one call draws a run of
// them; every mode writes premultiplied colour.
const char* kVertex = R"(
layout(location = 0) in vec2 aPixel;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aUnit;
layout(location = 4) in vec3 aBox;
uniform vec2 uScreen;
out vec2 vUnit;
out vec2 vUv;
flat out vec4 vColor;
flat out vec3 vBox;
void main() {
    vUnit = aUnit;
    vUv = aUv;
    vColor = aColor;
    vBox = aBox;
    gl_Position = vec4(aPixel / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// One program per MODE (0 atlas picture, 1 rounded box, 2 text, 3 image), so a software renderer
// runs only that kind's code for each pixel.
const char* kFragment = R"(
in vec2 vUnit;
in vec2 vUv;
flat in vec4 vColor;
flat in vec3 vBox;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
#if MODE == 0
    // Atlas pictures are premultiplied already.
    fragColor = texture(uTexture, vUv) * vec4(vColor.rgb * vColor.a, vColor.a);
#elif MODE == 1
    vec2 halfSize = vBox.xy * 0.5;
    vec2 p = abs((vUnit - 0.5) * vBox.xy) - (halfSize - vec2(vBox.z));
    float d = length(max(p, 0.0)) + min(max(p.x, p.y), 0.0) - vBox.z;
    float a = vColor.a * clamp(0.5 - d, 0.0, 1.0);
    fragColor = vec4(vColor.rgb * a, a);
#elif MODE == 2
    float a = vColor.a * texture(uTexture, vUv).a;
    fragColor = vec4(vColor.rgb * a, a);
#else
    vec4 c = texture(uTexture, vUv) * vColor;
    fragColor = vec4(c.rgb * c.a, c.a);
#endif
}
)";

// Font metrics of the window's text, in canvas units.
class PixelMeasure : public TextMeasure {
public:
    PixelMeasure(GlTextCache& text, float scale) : _text(text), _scale(scale) {}
    // Rounds to whole pixels just as DrawText does, so a line is measured at a size it can be
    // rendered at. Size 30 at scale 1.5 is measured at 45 pixels, and a result of 180 pixels comes
    // back as 120 units. The scale must not be 0.
    float Width(std::string_view line, float size, bool bold) const override {
        const int pixels = std::max(1, static_cast<int>(std::lround(size * _scale)));
        return static_cast<float>(_text.Measure(std::string(line), pixels, bold)) / _scale;
    }

private:
    // Borrowed: the cache must outlive this object, which DrawText and DrawField create for the
    // length of one call.
    GlTextCache& _text;
    float _scale;
};

// Multiplies alpha too, so a translucent tint fades whatever colour it is applied to.
glm::vec4 Times(const glm::vec4& a, const glm::vec4& b) { return a * b; }

}  // namespace

GlWidgetPainter::~GlWidgetPainter() { Release(); }

void GlWidgetPainter::Release() {
    if (_atlasTexture) glDeleteTextures(1, &_atlasTexture);
    for (auto& [widget, image] : _images) glDeleteTextures(1, &image.texture);
    if (_vbo) glDeleteBuffers(1, &_vbo);
    if (_vao) glDeleteVertexArrays(1, &_vao);
    for (GlProgram& program : _programs) program.Release();
    ReleaseSeparate();
    // Zeroed names make a second Release harmless, as when the destructor follows an explicit
    // call. A zero atlas name also makes the next Begin build the atlas whatever the scale, unless
    // an earlier build failed.
    _atlasTexture = _vao = _vbo = 0;
    _images.clear();
    // The recorded quads name textures deleted above, so they go as well.
    ClearQuads();
}

bool GlWidgetPainter::Initialise(std::filesystem::path folder, std::string& error) {
    _folder = std::move(folder);
    for (std::size_t mode = 0; mode < _programs.size(); ++mode) {
        // The position in _programs is the MODE number, and DrawQuads picks a program by casting a
        // quad's mode to that position. The order of the Mode values and the shader's branches
        // must therefore agree.
        const std::string fragment = "#define MODE " + std::to_string(mode) + "\n" + kFragment;
        if (!_programs[mode].Build(kVertex, fragment.c_str(), error)) return false;
    }
    glGenVertexArrays(1, &_vao);
    glGenBuffers(1, &_vbo);
    glBindVertexArray(_vao);
    // The buffer has to be bound before the attributes are described: glVertexAttribPointer stores
    // the buffer bound at that moment in the vertex array.
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    const auto stride = static_cast<GLsizei>(sizeof(QuadVertex));
    const auto attribute = [&](GLuint location, GLint floats, std::size_t offset) {
        glEnableVertexAttribArray(location);
        glVertexAttribPointer(location, floats, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offset));
    };
    // Each call reads consecutive floats from the named member on, so the order of QuadVertex
    // matters. The last one starts at the width and takes width, height and radius as aBox.
    attribute(0, 2, offsetof(QuadVertex, x));
    attribute(1, 2, offsetof(QuadVertex, u));
    attribute(2, 4, offsetof(QuadVertex, r));
    attribute(3, 2, offsetof(QuadVertex, unitX));
    attribute(4, 3, offsetof(QuadVertex, width));
    glBindVertexArray(0);
    return true;
}

// Builds the atlas on first use and again when the scale has drifted too far from the one it was
// built at; smaller drifts are left to texture filtering. Were kRebuildShare 0.25, an atlas built
// at 2.0 pixels a unit would serve scales from 1.5 to 2.5.
void GlWidgetPainter::RebuildAtlas(float pixelsPerUnit) {
    // One failed build ends the attempts, so a broken picture folder does not cost a build and a
    // log line at every Begin.
    if (_atlasFailed) return;
    if (_atlasTexture) {
        const float built = _atlas.PixelsPerUnit();
        if (std::abs(pixelsPerUnit - built) <= built * kRebuildShare) return;
    }
    std::string error;
    if (!_atlas.BuildCached(_folder, pixelsPerUnit, _cacheFolder, error)) {
        Log::Error("UI pictures will not be drawn: {}", error);
        _atlasFailed = true;
        return;
    }
    BindPictureTexture(_atlasTexture);
    // The shared band only: the first rows of the pixels.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, _atlas.Width(), _atlas.SharedHeight(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 _atlas.Pixels().data());
    // The separate textures were made from the previous atlas at its scale, so they are dropped
    // and made again when next drawn.
    ReleaseSeparate();
    // The signature of a shared picture covers its texture name and coordinates, not its pixels;
    // this count is what shows that the pixels were replaced.
    ++_atlasGeneration;
    Log::Info("UI pictures: {} x {} pixels at {:.2f} pixels a unit, the top {} rows shared{}", _atlas.Width(),
              _atlas.Height(), pixelsPerUnit, _atlas.SharedHeight(), _atlas.FromCache() ? ", from the cache" : "");
    // glTexImage2D has copied the rows, so the copy in memory can go. Separate gets the pixels of
    // a large picture through PicturePixels instead.
    _atlas.ReleasePixels();
}

// Gives a picture outside the shared band its own texture, made when it is first drawn. Returns
// nullptr when its pixels cannot be had, and the name is then remembered until ReleaseSeparate.
const GlWidgetPainter::SeparatePicture* GlWidgetPainter::Separate(const std::string& name, const AtlasSprite& sprite) {
    if (const auto it = _separate.find(name); it != _separate.end()) {
        // The stamp keeps the texture from being dropped by ClearQuads.
        it->second.lastDrawn = _frame;
        return &it->second;
    }
    // A picture whose pixels could not be read is not read again every frame.
    if (_unreadable.count(name)) return nullptr;
    // A non-empty result must hold width * height * 4 bytes in rows without gaps, since the copy
    // below relies on it.
    const std::vector<std::uint8_t> pixels = _atlas.PicturePixels(sprite);
    if (pixels.empty()) {
        _unreadable.insert(name);
        Log::Error("The UI picture '{}' cannot be drawn: its pixels are gone", name);
        return nullptr;
    }
    // Transparent pixels around it, as in the atlas, so its edges are filtered as they were there.
    constexpr int kPad = SvgAtlas::kPadding;
    const int width = sprite.width + 2 * kPad, height = sprite.height + 2 * kPad;
    std::vector<std::uint8_t> padded(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
    const std::size_t row = static_cast<std::size_t>(sprite.width) * 4;
    // Each row lands kPad pixels in from the left and kPad rows down. With a padding of 2, a
    // picture 100 wide gets rows of 104 pixels, and its first row starts at pixel 2 * 104 + 2 =
    // 210, byte 840.
    for (int y = 0; y < sprite.height; ++y)
        std::copy_n(pixels.begin() + static_cast<std::ptrdiff_t>(y * row), row,
                    padded.begin() + static_cast<std::ptrdiff_t>(((y + kPad) * width + kPad) * 4));
    SeparatePicture picture;
    // GL may hand out a deleted texture's name again. A fresh number for each texture made keeps
    // the signatures of old and new pictures apart even then.
    picture.content = ++_separateMade;
    picture.lastDrawn = _frame;
    BindPictureTexture(picture.texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, padded.data());
    return &_separate.emplace(name, picture).first->second;
}

void GlWidgetPainter::ReleaseSeparate() {
    for (auto& [name, picture] : _separate) glDeleteTextures(1, &picture.texture);
    _separate.clear();
    // Forgetting the failures lets those pictures be tried again, for instance after a new atlas
    // is built.
    _unreadable.clear();
}

std::vector<std::string> GlWidgetPainter::SeparateTextures() const {
    std::vector<std::string> names;
    for (const auto& [name, picture] : _separate) names.push_back(name);
    return names;
}

// Empties the list before deleting old textures, so no recorded quad names a texture that is
// deleted here. The age of a large picture is counted in calls of this method.
void GlWidgetPainter::ClearQuads() {
    _vertices.clear();
    _quads.clear();
    // A new canvas: large pictures undrawn for long give their textures back.
    ++_frame;
    for (auto it = _separate.begin(); it != _separate.end();) {
        if (_frame - it->second.lastDrawn > kSeparateFrames) {
            glDeleteTextures(1, &it->second.texture);
            it = _separate.erase(it);
        } else {
            ++it;
        }
    }
}

// Must come before any drawing, since the layout, window size and text cache set here are used by
// the draw methods. The cache is borrowed and may be null, in which case texts are skipped.
void GlWidgetPainter::Begin(const CanvasLayout& layout, int width, int height, GlTextCache* text) {
    _layout = layout;
    _width = width;
    _height = height;
    _text = text;
    _drawn = 0;
    RebuildAtlas(layout.Scale());
    // Images of widgets that are gone.
    for (auto it = _images.begin(); it != _images.end();) {
        // Images are keyed by widget address. A later widget could be created at the same address
        // and be taken for the dead one if the entry stayed.
        if (it->second.life.expired()) {
            glDeleteTextures(1, &it->second.texture);
            it = _images.erase(it);
        } else {
            ++it;
        }
    }
}

// Records one box and its six vertices without drawing. The box is left, bottom, width and height
// in pixels; uv is left, top, right and bottom. Quad n owns vertices n * 6 to n * 6 + 5, which
// QuadBounds, QuadSignature and DrawQuads depend on, so both lists must grow together.
void GlWidgetPainter::Quad(Mode mode, GLuint texture, const glm::vec4& pixels, const glm::vec4& uv,
                           const glm::vec4& color, float radius, std::uint64_t content) {
    _quads.push_back({mode, texture, content});
    // Two triangles: (0, 0) (1, 0) (1, 1) and (0, 0) (1, 1) (0, 1) of the box; v runs from the
    // bottom row (uv.w) to the top (uv.y).
    const float corners[6][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}};
    // A box of {10, 20, 100, 40} puts corner (1, 1) at pixel (110, 60) with the right and top
    // texture coordinates. Colour, size and radius repeat in the six vertices because the shader
    // receives them per vertex.
    for (const auto& [unitX, unitY] : corners)
        _vertices.push_back({pixels.x + unitX * pixels.z, pixels.y + unitY * pixels.w, glm::mix(uv.x, uv.z, unitX),
                             glm::mix(uv.w, uv.y, unitY), color.r, color.g, color.b, color.a, unitX, unitY, pixels.z,
                             pixels.w, radius});
}

PixelRect GlWidgetPainter::QuadBounds(std::size_t quad) const {
    // Corners 0 and 2 of the first triangle are the box's low and high corners.
    const QuadVertex& low = _vertices[quad * 6];
    const QuadVertex& high = _vertices[quad * 6 + 2];
    return PixelRect::Around(std::min(low.x, high.x), std::min(low.y, high.y), std::max(low.x, high.x),
                             std::max(low.y, high.y), 1);
}

// Equal signatures mean the same kind of quad with the same content, place, colour and texture
// coordinates. A text rendered again under another texture name keeps its signature, since its
// content is hashed and its name is not.
std::uint64_t GlWidgetPainter::QuadSignature(std::size_t quad) const {
    const LaidQuad& laid = _quads[quad];
    std::uint64_t signature = Signature::OfValue(laid.mode);
    // A texture's name says which one it is, except for texts and images, whose content does.
    if (laid.mode == Mode::Picture) signature = Signature::OfValue(laid.texture, signature);
    signature = Signature::OfValue(laid.content, signature);
    // Hashes the raw bytes of the vertices, so QuadVertex must stay free of padding, whose bytes
    // could differ between equal quads.
    return Signature::Of(&_vertices[quad * 6], 6 * sizeof(QuadVertex), signature);
}

// Draws the quads in the order given, later ones over earlier ones; each index must lie in the
// current list. Their vertices are first copied side by side, so that quads scattered through the
// list can still share a call.
void GlWidgetPainter::DrawQuads(const std::vector<std::uint32_t>& quads) {
    if (quads.empty()) return;
    _drawing.clear();
    for (const std::uint32_t quad : quads)
        _drawing.insert(_drawing.end(), _vertices.begin() + quad * 6, _vertices.begin() + quad * 6 + 6);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_BLEND);
    // The shaders output colour already multiplied by alpha, so the source factor is one; using
    // source alpha here would darken translucent edges.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(_vao);
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_drawing.size() * sizeof(QuadVertex)), _drawing.data(),
                 GL_STREAM_DRAW);
    // Runs of one mode and texture in one call each.
    for (std::size_t first = 0; first < quads.size();) {
        const LaidQuad& laid = _quads[quads[first]];
        std::size_t end = first + 1;
        // Just neighbours are joined. Sorting by texture would save calls but change which quad
        // covers which.
        while (end < quads.size() && _quads[quads[end]].mode == laid.mode && _quads[quads[end]].texture == laid.texture)
            ++end;
        GlProgram& program = _programs[static_cast<std::size_t>(laid.mode)];
        program.Use();
        // Uniforms belong to a program, so they are set after Use, for each run.
        glUniform2f(program.Uniform("uScreen"), static_cast<float>(_width), static_cast<float>(_height));
        glUniform1i(program.Uniform("uTexture"), 0);
        // Rounded boxes carry texture 0 and sample nothing, so the bound texture is left as it is.
        if (laid.texture) glBindTexture(GL_TEXTURE_2D, laid.texture);
        // For quads {4, 7, 9}, where 4 and 7 share mode and texture and 9 does not, this draws 12
        // vertices from 0 and then 6 from 12. The offsets count in the copied vertices, not in the
        // full list.
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(first * 6), static_cast<GLsizei>((end - first) * 6));
        first = end;
    }
    // Leaves the blend function for colours not multiplied by alpha to whatever draws next.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(0);
}

// Lays a named picture as one quad, or as up to nine when it has a slice, and tells whether it
// could. Needs the atlas texture that Begin builds.
bool GlWidgetPainter::DrawSprite(const std::string& name, const glm::vec2& centre, const glm::vec2& size,
                                 const glm::vec4& tint) {
    if (name.empty() || !_atlasTexture || size.x <= 0.0f || size.y <= 0.0f) return false;
    const AtlasSprite* sprite = _atlas.Find(name);
    if (!sprite) {
        // The insert succeeds the first time a name is seen, so a missing picture is logged once
        // and not at each drawing.
        if (_missing.insert(name).second) Log::Error("There is no UI picture named '{}'", name);
        return false;
    }
    // Texture coordinates in pixels of the texture the picture is drawn from, whose size is aw x ah.
    GLuint texture = _atlasTexture;
    std::uint64_t content = 0;
    float ox = 0.0f, oy = 0.0f;
    // The height is that of the shared band, since just those rows were uploaded; the full atlas
    // height would give wrong v coordinates.
    float aw = static_cast<float>(_atlas.Width()), ah = static_cast<float>(_atlas.SharedHeight());
    if (sprite->separate) {
        const SeparatePicture* picture = Separate(name, *sprite);
        if (!picture) return false;
        texture = picture->texture;
        content = picture->content;
        // Its texture holds it with the atlas's padding around.
        ox = static_cast<float>(sprite->x - SvgAtlas::kPadding);
        oy = static_cast<float>(sprite->y - SvgAtlas::kPadding);
        aw = static_cast<float>(sprite->width + 2 * SvgAtlas::kPadding);
        ah = static_cast<float>(sprite->height + 2 * SvgAtlas::kPadding);
    }
    // A shared picture keeps its atlas position. A separate one at x 300 with a padding of 2 has
    // an offset of 298 and so starts at pixel 2 of its own texture, just inside the border.
    const float x0 = sprite->x - ox, y0 = sprite->y - oy;
    const glm::vec2 low = _layout.ToScreen(centre - size * 0.5f), high = _layout.ToScreen(centre + size * 0.5f);
    if (sprite->slice <= 0.0f) {
        // u0, v0 (top), u1, v1 (bottom) of the picture in its texture.
        Quad(Mode::Picture, texture, {low.x, low.y, high.x - low.x, high.y - low.y},
             {x0 / aw, y0 / ah, (x0 + sprite->width) / aw, (y0 + sprite->height) / ah}, tint, 0.0f, content);
        return true;
    }
    // Nine parts: corners keep their size (up to half the box), edges and middle stretch.
    const float scale = _layout.Scale();
    // The limit keeps opposite corners from overlapping. A slice of 24 at scale 1.5 asks for 36
    // pixels, but a box 50 pixels high allows 25; the middle row then has no height and is skipped
    // below.
    const float corner = std::min({sprite->slice * scale, (high.x - low.x) * 0.5f, (high.y - low.y) * 0.5f});
    // Converts the slice from design units to texture pixels. A slice of 24 in a picture designed
    // 96 wide and rasterised 192 wide covers 48 texture pixels. The design width must not be 0.
    const float texCorner = sprite->slice * static_cast<float>(sprite->width) / sprite->designSize.x;
    const float xs[4] = {low.x, low.x + corner, high.x - corner, high.x};
    const float ys[4] = {low.y, low.y + corner, high.y - corner, high.y};  // bottom up
    const float us[4] = {x0, x0 + texCorner, x0 + sprite->width - texCorner, x0 + sprite->width};
    // Texture rows run top-down: the bottom of the screen box is the bottom row of the picture.
    const float vs[4] = {y0 + sprite->height, y0 + sprite->height - texCorner, y0 + texCorner, y0};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) {
            const float w = xs[column + 1] - xs[column], h = ys[row + 1] - ys[row];
            // Parts squeezed to nothing by the corner limit are left out.
            if (w <= 0.0f || h <= 0.0f) continue;
            // Both ys and vs run from the bottom up, so the part's top v is at row + 1 and its
            // bottom v at row.
            Quad(Mode::Picture, texture, {xs[column], ys[row], w, h},
                 {us[column] / aw, vs[row + 1] / ah, us[column + 1] / aw, vs[row] / ah}, tint, 0.0f, content);
        }
    return true;
}

// Lays a box without a texture; the fragment shader cuts the corners from the size and radius in
// pixels. The radius stops at half the shorter side, so an oversized one gives a capsule.
void GlWidgetPainter::DrawRounded(const glm::vec2& centre, const glm::vec2& size, float radius, const glm::vec4& color) {
    if (size.x <= 0.0f || size.y <= 0.0f || color.a <= 0.0f) return;
    const glm::vec2 pixels = size * _layout.Scale();
    const glm::vec2 corner = _layout.ToScreen(centre) - pixels * 0.5f;
    Quad(Mode::Rounded, 0, {corner.x, corner.y, pixels.x, pixels.y}, {0, 0, 1, 1}, color,
         std::min(radius * _layout.Scale(), std::min(pixels.x, pixels.y) * 0.5f));
}

// Keeps the texts in drawing order and remembers the smallest; 0 means none has been noted yet.
// Pixel sizes 18, 14 and 16 leave 14, and of equal sizes the first stays.
void GlWidgetPainter::TextRecord::Note(const std::string& text, float pixels) {
    drawn.push_back(text);
    if (smallestPixels > 0.0f && pixels >= smallestPixels) return;
    smallestPixels = pixels;
    smallest = text;
}

// The area a text of this layer may occupy: the whole window from kColumnLayers up, the canvas
// column below that. The result is left, bottom, right and top, unlike the width and height that
// Quad takes.
glm::vec4 GlWidgetPainter::TextArea(int layer) const {
    if (layer >= CanvasLayout::kColumnLayers) return {0.0f, 0.0f, static_cast<float>(_width), static_cast<float>(_height)};
    const glm::vec2 low = _layout.ToScreen({0.0f, 0.0f}), high = _layout.ToScreen({CanvasLayout::kWidth, CanvasLayout::kHeight});
    return {low.x, low.y, high.x, high.y};
}

// Fits the text to its box in canvas units, then renders the fitted lines as one texture and
// places it in whole pixels. The alignment is a TextAlignment value passed as an int.
void GlWidgetPainter::DrawText(const std::string& text, const glm::vec2& centre, const glm::vec2& box, float size,
                               bool bold, const glm::vec4& color, int alignment, int layer) {
    if (!_text || text.empty() || color.a <= 0.0f) return;
    const float scale = _layout.Scale();
    const PixelMeasure measure(*_text, scale);
    const FittedText fitted = TextFit::Fit(text, box, size, bold, measure);
    std::string joined;
    for (const std::string& line : fitted.lines) joined += (joined.empty() ? "" : "\n") + line;
    const int pixelSize = std::max(1, static_cast<int>(std::lround(fitted.size * scale)));
    // Only what shows in the column counts: the strip's other panels are cut away.
    const bool shown = centre.x >= 0.0f && centre.x <= CanvasLayout::kWidth;
    if (shown) {
        // Noted before rendering, so a text whose texture cannot be made is still listed as drawn,
        // though not as placed.
        _texts.Note(text, fitted.size * scale);
        if (fitted.overflows) _texts.overflowing.push_back(text);
    }
    const auto align = static_cast<TextAlignment>(alignment);
    // The wrap width is 0 because TextFit has already chosen the lines; SDL_ttf then breaks at the
    // newlines alone.
    const TextTexture* texture = _text->Get(joined, pixelSize, bold, 0, align);
    if (!texture) return;
    const glm::vec2 at = _layout.ToScreen(centre);
    const float width = static_cast<float>(texture->width), height = static_cast<float>(texture->height);
    const float halfBox = box.x * 0.5f * scale;
    // The alignment places the texture within the box, not just the lines within the texture. With
    // the centre at pixel 400, a box of 200 units and scale 1.5, a text 120 pixels wide starts at
    // 340 centred, 250 left and 430 right.
    float x = at.x - width * 0.5f;
    if (align == TextAlignment::Left) x = at.x - halfBox;
    if (align == TextAlignment::Right) x = at.x + halfBox - width;
    // Whole pixels keep glyph edges crisp.
    x = std::round(x);
    const float y = std::round(at.y - height * 0.5f);
    // Hashes what the cache renders from: the lines, size, weight and alignment. The colour is
    // left out because the vertices carry it into the signature.
    std::uint64_t content = Signature::Of(joined);
    content = Signature::OfValue(pixelSize, content);
    content = Signature::OfValue(bold, content);
    content = Signature::OfValue(align, content);
    Quad(Mode::Text, texture->texture, {x, y, width, height}, {0, 0, 1, 1}, color, 0.0f, content);
    if (shown)
        _texts.placed.push_back({text, {x, y, x + width, y + height}, fitted.size * scale, layer, TextArea(layer),
                                 fitted.overflows});
}

void GlWidgetPainter::DrawFitted(const Label& label, const glm::vec2& anchor) {
    // The box lies centred on the anchor, or starts or ends at it as the alignment says.
    glm::vec2 centre = anchor;
    // With the anchor at x 100 and a box 200 wide, left alignment moves the centre to 200 and
    // right alignment moves it to 0.
    if (label.alignment == TextAlignment::Left) centre.x += label.box.x * 0.5f;
    if (label.alignment == TextAlignment::Right) centre.x -= label.box.x * 0.5f;
    DrawText(label.text, centre, label.box, label.size, label.bold, label.color, static_cast<int>(label.alignment),
             label.layer);
}

// The first cast that succeeds decides, so a type derived from another one tested here must come
// before its base. Other widgets are ignored and not counted; a recognised one counts even if it
// laid no quad.
void GlWidgetPainter::Draw(const Widget& widget) {
    if (const auto* button = dynamic_cast<const Button*>(&widget)) {
        DrawButton(*button);
    } else if (const auto* sprite = dynamic_cast<const Sprite*>(&widget)) {
        DrawSprite(sprite->spriteName, sprite->CanvasCentre(), sprite->size, sprite->tint);
    } else if (const auto* bar = dynamic_cast<const ProgressBar*>(&widget)) {
        DrawProgress(*bar);
    } else if (const auto* field = dynamic_cast<const InputField*>(&widget)) {
        DrawField(*field);
    } else if (const auto* image = dynamic_cast<const ImageWidget*>(&widget)) {
        DrawImage(*image);
    } else {
        return;
    }
    ++_drawn;
}

// The order of the calls is the order of painting: focus ring, face, icon, text, caption.
void GlWidgetPainter::DrawButton(const Button& button) {
    const glm::vec2 centre = button.CanvasCentre();
    const glm::vec2 size = button.size;
    // A button that writes its look to a sprite leaves the drawing of that look to the sprite.
    if (button.IsFocused()) DrawSprite("focus_ring", centre, size + glm::vec2(22.0f), button.tint);
    if (!button.HasTarget()) DrawSprite(button.CurrentSpriteName(), centre, size, button.tint);
    // Content sinks a little while held, and fades when disabled.
    const glm::vec2 content = centre + glm::vec2(0.0f, button.IsPressed() ? -3.0f : 0.0f);
    glm::vec4 contentTint = button.tint;
    // The face above uses the plain tint, so disabling fades the icon, text and caption but not
    // the face.
    if (!button.IsEnabled()) contentTint.a *= 0.55f;
    if (!button.icon.empty()) {
        // Without an icon size, the icon takes 0.7 of the shorter side: 56 units on a button of
        // 200 by 80.
        const float side = button.iconSize > 0.0f ? button.iconSize : 0.7f * std::min(size.x, size.y);
        DrawSprite(button.icon, content, glm::vec2(side), contentTint);
    }
    if (!button.text.empty()) {
        // Leaves 16 units at the left and right and 8 above and below. The lower limit of 1 keeps
        // the box positive on very small buttons.
        const glm::vec2 box = glm::max(size - glm::vec2(32.0f, 16.0f), glm::vec2(1.0f));
        DrawText(button.text, content, box, button.textSize, true, Times(button.textColor, contentTint), 1,
                 button.layer);
    }
    if (!button.caption.empty()) {
        const float height = button.captionSize * TextFit::kLineSpacing;
        // The caption's box starts 6 units under the button. It is placed from the centre, not the
        // content point, so it stays still while the button is pressed.
        const glm::vec2 at = centre - glm::vec2(0.0f, size.y * 0.5f + 6.0f + height * 0.5f);
        DrawText(button.caption, at, {size.x + 60.0f, height}, button.captionSize, true,
                 Times(button.captionColor, contentTint), 1, button.layer);
    }
}

void GlWidgetPainter::DrawProgress(const ProgressBar& bar) {
    const glm::vec2 centre = bar.CanvasCentre();
    const float radius = bar.size.y * 0.5f;
    DrawRounded(centre, bar.size, radius, Times(bar.trackColor, bar.tint));
    const float width = bar.size.x * bar.Fraction();
    if (width <= 0.0f) return;
    // Keeps the left edge of the fill on that of the track. A bar 200 wide centred at 100 with a
    // fraction of 0.25 gets a fill 50 wide centred at 25, covering 0 to 50.
    const glm::vec2 fillCentre(centre.x - bar.size.x * 0.5f + width * 0.5f, centre.y);
    // For a fill narrower than the bar is high, DrawRounded reduces the radius to half the fill's
    // width.
    DrawRounded(fillCentre, {width, bar.size.y}, radius, Times(bar.fillColor, bar.tint));
}

void GlWidgetPainter::DrawField(const InputField& field) {
    const glm::vec2 centre = field.CanvasCentre();
    const glm::vec4 border = field.IsFocused() ? glm::vec4(1.0f, 0.56f, 0.26f, 1.0f) : glm::vec4(0.78f, 0.81f, 0.88f, 1.0f);
    DrawRounded(centre, field.size, 20.0f, Times(border, field.tint));
    // The background is 4 units smaller on each side and its radius 4 less, so the border showing
    // around it keeps an even width through the corners.
    DrawRounded(centre, field.size - glm::vec2(8.0f), 16.0f, Times(field.background, field.tint));
    const glm::vec2 box = glm::max(field.size - glm::vec2(48.0f, 16.0f), glm::vec2(1.0f));
    const bool empty = field.text.empty();
    const std::string& shown = empty ? field.placeholder : field.text;
    // Typed text is bold and the placeholder is not; the caret below is measured in bold to match
    // the typed text.
    DrawText(shown, centre, box, field.textSize, !empty,
             Times(empty ? field.placeholderColor : field.textColor, field.tint), 0, field.layer);
    if (!field.IsFocused() || !_text) return;
    // The caret after the text, blinking twice a second.
    const Engine* engine = Engine::Current();
    // The caret shows in the first half of each second: visible at 3.2, hidden at 3.7. Without a
    // current engine it stays visible.
    if (engine && std::fmod(engine->Time(), 1.0f) >= 0.5f) return;
    const float scale = _layout.Scale();
    const PixelMeasure measure(*_text, scale);
    const float textWidth = empty ? 0.0f : measure.Width(field.text, field.textSize, true);
    // A field 300 wide centred at 150 has a text box from 24 to 276, so a text 100 wide puts the
    // caret at 24 + 100 + 4 = 128. A longer text stops it 4 units past the box, still inside the
    // field's margin.
    const float x = centre.x - box.x * 0.5f + std::min(textWidth, box.x) + 4.0f;
    DrawRounded({x, centre.y}, {4.0f, field.textSize * 1.1f}, 2.0f, Times(field.textColor, field.tint));
}

// Uploads the pixels when the widget's revision differs from the one last uploaded, so an
// unchanged image costs just a quad. The pixels must be four bytes each, in rows without gaps.
void GlWidgetPainter::DrawImage(const ImageWidget& image) {
    if (!image.HasPixels()) return;
    Image& entry = _images[&image];
    if (entry.revision != image.Revision()) {
        BindPictureTexture(entry.texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.PixelWidth(), image.PixelHeight(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     image.Pixels().data());
        entry.revision = image.Revision();
        // Begin tests this handle to find out that the widget is gone and its texture can be
        // deleted.
        entry.life = image.Life();
    }
    const glm::vec2 low = _layout.ToScreen(image.CanvasCentre() - image.size * 0.5f);
    const glm::vec2 pixels = image.size * _layout.Scale();
    // The revision is part of the content, so new pixels in the same texture and place still
    // change the quad's signature.
    const std::uint64_t content = Signature::OfValue(entry.revision, Signature::OfValue(entry.texture));
    Quad(Mode::Image, entry.texture, {low.x, low.y, pixels.x, pixels.y}, {0, 0, 1, 1}, image.tint, 0.0f, content);
}

}  // namespace quorvale
