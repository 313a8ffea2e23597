#pragma once
// Draws the frame with OpenGL 3.3 core at the end of every engine frame: a sky gradient, the lit
// meshes of active MeshRenderers seen through the main camera, soft shadows under shadow casters,
// glowing particles of playing effects, then the canvas: panels, widgets and labels, layer by layer.
// Only what changed is drawn again: everything the frame draws is listed first with the window
// rectangle it covers (FrameDamage), and the frame is drawn in the rectangles where the list
// differs from the picture the buffer holds, each pass with only the things that reach into it.
// Present() shows the frame in the window, and the last presented frame can be read back as the
// screen capture.
#include "platform/render/DrawList.h"
#include "platform/render/FrameDamage.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/ScreenCapture.h"
#include "platform/gl/GlFrameTarget.h"
#include "platform/gl/GlMesh.h"
#include "platform/gl/GlProgram.h"
#include "platform/gl/GlTextCache.h"
#include "platform/gl/GlWidgetPainter.h"
#include "platform/runtime/Engine.h"
#include "platform/ui/WidgetList.h"

#include <glm/vec3.hpp>

#include <array>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>

namespace quorvale {

struct GlRendererOptions {
    // A fontconfig family for labels; its bold face is used for bold labels.
    std::string fontFamily = "DejaVu Sans";
    // Samples per pixel for smooth edges; 0 or 1 for none. kAutomaticSamples: 4 on graphics
    // hardware, kSoftwareSamples on a renderer that draws on the processor, where every sample
    // is paid in CPU time. QUORVALE_SAMPLES=N in the environment overrides either.
    static constexpr int kAutomaticSamples = -1;
    static constexpr int kSoftwareSamples = 1;
    int samples = kAutomaticSamples;
    // The SVG pictures of the UI; empty for the "ui" folder under the assets.
    std::filesystem::path spriteFolder;
    // Where the rasterised UI pictures are kept between runs; empty to rasterise them every time.
    std::filesystem::path cacheFolder;
    // Draw offscreen and copy each frame into the window even with one sample per pixel; also
    // chosen by itself when the window has no depth buffer.
    bool offscreen = false;
};

// What the last frame drew.
struct GlFrameStats {
    int meshes = 0;
    int shadows = 0;
    int particles = 0;
    int panels = 0;
    int labels = 0;
    int widgets = 0;
    // Rectangles drawn again and their pixels; a whole frame is one rectangle of all its pixels.
    int passes = 0;
    long long drawnPixels = 0;
};

class GlRenderer : public EngineSystem, public ScreenCapture {
public:
    explicit GlRenderer(GlRendererOptions options = {});
    ~GlRenderer() override;

    // Builds shaders, meshes and the text cache in the current GL context and registers the
    // renderer as the screen capture. False with a reason when the context cannot draw; text
    // problems only log an error line, and labels are then left out.
    bool Initialise(std::string& error);
    // Deletes every GL object of the renderer while its context is still current, before that
    // context goes; Initialise in the next context builds them again.
    void ReleaseGl();

    // Draws into the offscreen target at the size of the current GL window's drawable, unless
    // holding.
    void EndFrame() override;
    // While holding, frames draw nothing and the target keeps the last picture.
    void SetHolding(bool holding) { _holding = holding; }
    // Off, every frame is drawn whole (what a frame drawn in parts must equal).
    void SetDrawingChangesOnly(bool only) { _changesOnly = only; }
    // On, every frame drawn in parts is drawn again whole and compared, and a difference logged
    // as an error (QUORVALE_CHECK_FRAMES=1 in the environment turns it on at start).
    void SetCheckingFrames(bool checking) { _checking = checking; }
    // Frames compared so far, and how many of them differed.
    int CheckedFrames() const { return _checkedFrames; }
    int DifferingFrames() const { return _differingFrames; }
    // 0 while the last frame showed a playing effect, infinity otherwise.
    double SecondsUntilDue() const override {
        return _list.effectsPlaying ? 0.0 : std::numeric_limits<double>::infinity();
    }
    // Shows the frame drawn last in the window (before its buffers are swapped).
    void Present();
    // The presented frame: between Present and the swap, read from the window; after
    // KeepNextFrame, the copy taken when the next frame was presented.
    RgbImage ReadLastFrame() override;
    void KeepNextFrame() override { _keepNext = true; }
    // Whether the last frame drawn found nothing changed: the window already shows it.
    bool LastFrameUnchanged() const { return _unchanged; }
    // Whether a copy of the next frame is wanted: that frame must be drawn and presented.
    bool WantsFrame() const { return _keepNext; }
    // Whether the window shows the last frame again by itself after an expose; false when frames
    // are drawn straight into it and the next one has to be drawn anew.
    bool CanPresentAgain() const { return !_target.Direct(); }

    // Whether the GL renderer's name is one of a renderer that runs on the processor.
    static bool IsSoftwareRenderer(const std::string& name);

    void SetSky(const glm::vec3& top, const glm::vec3& bottom) {
        _skyTop = top;
        _skyBottom = bottom;
    }
    const GlFrameStats& LastFrameStats() const { return _stats; }
    int Samples() const { return _target.Samples(); }
    // Whether frames go straight into the window's back buffer.
    bool DrawsIntoWindow() const { return _target.Direct(); }
    const GlWidgetPainter& Widgets() const { return _widgets; }
    // Where the frames are drawn and how the last one is kept.
    GlFrameTarget::Keeping FrameKeeping() const { return _target.HowKept(); }
    // Draws offscreen from the next frame on, as on a window whose buffer does not keep its picture.
    void DistrustWindowBuffer() { _target.DistrustWindow(); }

private:
    // The sky's gradient over the whole frame.
    void DrawSky();
    // Meshes drawn with one instanced draw: a run of instances of one mesh at one detail.
    struct Batch {
        int key = 0;  // kind * kDetailLevels + detail
        std::size_t first = 0;
        std::size_t count = 0;
    };
    // What one rectangle of the frame draws: its own runs of instances and sprites.
    struct Pass {
        PixelRect rect;
        bool whole = false;
        std::vector<Batch> opaque, transparent;
        std::size_t shadowFirst = 0, shadowCount = 0, glowFirst = 0, glowCount = 0;
    };
    // A canvas rectangle the renderer draws itself, or one of the widget painter's quads.
    struct CanvasItem {
        enum class Kind : std::uint8_t { Panel, Text, Quad };
        Kind kind = Kind::Panel;
        bool column = false;  // cut to the canvas's column
        glm::vec4 rect{0.0f};
        glm::vec4 color{0.0f};
        float radius = 0.0f;
        GLuint texture = 0;
        std::uint32_t quad = 0;
        PixelRect bounds;
        std::uint64_t signature = 0;
    };
    void PrepareInstances(const glm::mat4& viewProjection);
    void PrepareSprites(const glm::mat4& viewProjection, const glm::vec3& cameraRight, const glm::vec3& cameraUp);
    // The window rectangle a box of the world's corners may cover once projected.
    PixelRect Project(const glm::mat4& modelViewProjection, const glm::vec3& low, const glm::vec3& high) const;
    void BuildPasses(const std::vector<PixelRect>& rects);
    void DrawPasses(bool seen, const glm::mat4& viewProjection, const glm::vec3& forward);
    void CheckAgainstWhole(bool seen, const glm::mat4& viewProjection, const glm::vec3& forward);
    void DrawBatches(const std::vector<Batch>& batches, const glm::mat4& viewProjection, const glm::vec3& viewForward);
    int Detail(const MeshDraw& draw) const;
    int BatchKey(const MeshDraw& draw) const;
    void DrawSprites(const Pass& pass, const glm::mat4& viewProjection, const glm::vec3& viewForward);
    void RecordCanvas();
    void DrawCanvas(const PixelRect& rect, bool whole);
    void DrawRect(float x, float y, float width, float height);
    void Scissor(const PixelRect& rect) const;

    GlRendererOptions _options;
    bool _ready = false;
    bool _textReady = false;
    bool _holding = false;
    bool _keepNext = false;
    // The copy of a frame KeepNextFrame asked for, and whether it is still the last one presented.
    RgbImage _kept;
    bool _keptIsLast = false;
    enum class OverlayMode { Panel, Text };
    bool BuildOverlayPrograms(std::string& error);
    // Makes the overlay program of that mode current, set up for the frame's size.
    GlProgram& UseOverlay(OverlayMode mode);

    GlProgram _meshProgram, _spriteProgram, _skyProgram;
    std::array<GlProgram, 2> _overlayPrograms;
    GlProgram* _overlay = nullptr;
    // Every mesh kind at every level of detail.
    std::array<std::array<std::unique_ptr<GlMesh>, MeshBuilder::kDetailLevels>, 7> _meshes;
    static constexpr GLuint kInstanceBinding = 0;
    GLuint _instanceUbo = 0;
    std::size_t _instancesPerBlock = 1;
    std::size_t _instanceCapacity = 0;
    // Every instance of the frame (opaque ones by batch, then blended ones far to near), the
    // rectangle each covers, and what the passes upload.
    std::vector<GlMeshInstance> _instances;
    std::vector<int> _instanceKeys;
    std::vector<PixelRect> _instanceBounds;
    std::size_t _opaqueInstances = 0;
    std::vector<GlMeshInstance> _passInstances;
    std::vector<std::pair<int, const MeshDraw*>> _sorted;
    // How far each mesh kind's vertices reach from its centre: by position, corner and normal.
    struct Reach {
        glm::vec3 position{0.0f}, corner{0.0f}, normal{0.0f};
    };
    std::array<Reach, 7> _reach{};
    // Shadows first, then particles: six vertices each, and the rectangle each covers.
    std::vector<float> _sprites;
    std::vector<PixelRect> _spriteBounds;
    std::size_t _shadowSprites = 0;
    std::vector<Pass> _passes;
    std::vector<CanvasItem> _canvas;
    std::vector<std::uint32_t> _canvasQuads;
    PixelRect _column;
    FrameDamage _damage;
    bool _changesOnly = true;
    bool _unchanged = false;
    bool _checking = false;
    int _checkedFrames = 0, _differingFrames = 0;
    GLuint _spriteVao = 0, _spriteVbo = 0;
    std::size_t _spriteCapacity = 0;
    GLuint _quadVao = 0, _quadVbo = 0;
    GLuint _skyVao = 0, _skyVbo = 0;
    GLsizei _skyVertices = 0;
    GlFrameTarget _target;
    GlTextCache _text;
    GlWidgetPainter _widgets;
    bool _widgetsReady = false;
    WidgetList _widgetList;
    std::vector<const Widget*> _shownWidgets;
    DrawList _list;
    std::vector<float> _spriteVertices;
    bool _clockwise = false;
    GlFrameStats _stats;
    glm::vec3 _skyTop{0.55f, 0.74f, 0.96f};
    glm::vec3 _skyBottom{0.93f, 0.86f, 0.96f};
    glm::vec3 _towardLight;
    int _width = 0, _height = 0;
    // Window pixels per world unit at the camera's focus, for choosing mesh detail.
    float _pixelsPerUnit = 50.0f;
};

}  // namespace quorvale
