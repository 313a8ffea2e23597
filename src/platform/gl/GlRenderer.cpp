/*
 * Draws meshes, shadows, particles and the canvas with GL, repainting only the rectangles that
 * differ from what the target's buffer holds. EndFrame collects the scene, prepares instances,
 * sprites and canvas items with their screen bounds, and gives each one's signature to the damage
 * tracker. BuildPasses turns the rectangles that come back into passes, and DrawPasses paints each
 * from the sky up to the canvas. Initialise must have succeeded before EndFrame or Present does
 * anything, and Present follows EndFrame. After ReleaseGl, Initialise can run again in a new
 * context.
 */
#include "platform/gl/GlRenderer.h"

#include "platform/input/Camera.h"
#include "platform/log/Log.h"
#include "platform/render/CanvasLayout.h"
#include "platform/assets/AssetLoader.h"
#include "platform/render/Label.h"
#include "platform/ui/Widget.h"
#include "platform/ui/WidgetList.h"

#include <SDL.h>
#include <glm/geometric.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/matrix.hpp>
#include <glm/trigonometric.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string_view>

namespace quorvale {

namespace {

// Meshes: the unit mesh placed by MeshShape's formula, lit by one soft directional light, a sky
// and ground ambient, a Blinn-Phong highlight and a faint rim.
// MAX_INSTANCES is defined when the shader is built, from the largest uniform block GL allows.
const char* kInstanceBlock = R"(
struct Instance {
    mat4 model;
    vec4 normalMatrix[3];
    vec4 size;
    vec4 bevel;
    vec4 normalScale;
    vec4 color;
    vec4 emission;
    vec4 padding[4];
};
layout(std140) uniform Instances { Instance instances[MAX_INSTANCES]; };
)";

// Lit per vertex: the faces are flat or gently bevelled, the camera is orthographic and the light
// directional, so the light over a flat face is the same at every pixel and the fragments only
// pass on the interpolated colour; a software renderer pays for lighting per vertex instead of per
// pixel. Colour and emission are read once per vertex from the instance block.
const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec3 aCorner;
uniform mat4 uViewProjection;
uniform vec3 uTowardLight;
uniform vec3 uTowardViewer;
uniform vec3 uHalfway;
out vec4 vColor;
void main() {
    Instance it = instances[gl_InstanceID];
    vec3 local = aPosition * it.size.xyz + aCorner * (0.5 * it.size.xyz - it.bevel.xyz) + aNormal * it.bevel.xyz;
    mat3 normalMatrix = mat3(it.normalMatrix[0].xyz, it.normalMatrix[1].xyz, it.normalMatrix[2].xyz);
    vec3 n = normalize(normalMatrix * normalize(aNormal / it.normalScale.xyz));
    vec3 ambient = mix(vec3(0.30, 0.28, 0.36), vec3(0.62, 0.66, 0.78), 0.5 + 0.5 * n.y);
    float wrap = max(dot(n, uTowardLight) * 0.85 + 0.15, 0.0);
    vec3 light = vec3(1.0, 0.96, 0.90);
    float highlight = pow(max(dot(n, uHalfway), 0.0), max(it.emission.w, 1.0)) * 0.28;
    float away = 1.0 - max(dot(n, uTowardViewer), 0.0);
    float rim = away * away * away * 0.22;
    vec3 lit = it.color.rgb * (ambient * 0.55 + light * wrap * 0.62) + light * highlight
             + vec3(0.75, 0.85, 1.0) * rim + it.emission.rgb;
    vColor = vec4(it.emission.w < 0.0 ? it.color.rgb + it.emission.rgb : lit, it.color.a);
    gl_Position = uViewProjection * (it.model * vec4(local, 1.0));
}
)";

// The alpha matters for the blended meshes only; DrawPasses draws the opaque ones with blending
// off.
const char* kMeshFragment = R"(
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

// Shadows and particles: camera-facing or floor-lying quads with a round falloff.
const char* kSpriteVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aCorner;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
out vec2 vCorner;
out vec4 vColor;
void main() {
    vCorner = aCorner;
    vColor = aColor;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// vCorner runs from -1 to 1 on both axes, so r is 1 on the circle inside the quad and the corners
// are discarded. A shadow is full up to r = 0.2; at r = 0.6 soft is 0.5, and squared it leaves a
// quarter of the alpha. A particle's halo has fallen to exp(-1), about 0.37, at r = 0.5.
const char* kSpriteFragment = R"(
in vec2 vCorner;
in vec4 vColor;
uniform int uGlow;
out vec4 fragColor;
void main() {
    float r = length(vCorner);
    if (r >= 1.0) discard;
    if (uGlow == 1) {
        float halo = exp(-r * r * 4.0);
        float core = smoothstep(0.45, 0.0, r);
        fragColor = vec4(vColor.rgb + core * 0.6, vColor.a * (halo * 0.8 + core * 0.4));
    } else {
        float soft = 1.0 - smoothstep(0.2, 1.0, r);
        fragColor = vec4(vColor.rgb, vColor.a * soft * soft);
    }
}
)";

// The sky over the whole frame: a gradient from bottom to top and a soft glow above the middle.
// Its colour is worked out at the points of a grid and blended between them, so a software
// renderer only blends colours per pixel; the glow's peak is one of the grid's points.
const char* kSkyVertex = R"(
layout(location = 0) in vec2 aUnit;
uniform vec3 uTop;
uniform vec3 uBottom;
out vec3 vColor;
void main() {
    vec3 sky = mix(uBottom, uTop, smoothstep(0.0, 1.0, aUnit.y));
    float glow = 1.0 - length((aUnit - vec2(0.5, 0.62)) * vec2(1.0, 0.7));
    vColor = sky + max(glow, 0.0) * 0.06;
    gl_Position = vec4(aUnit * 2.0 - 1.0, 1.0, 1.0);
}
)";

const char* kSkyFragment = R"(
in vec3 vColor;
out vec4 fragColor;
void main() { fragColor = vec4(vColor, 1.0); }
)";

// Panels and text: rectangles in window pixels, origin bottom-left.
const char* kOverlayVertex = R"(
layout(location = 0) in vec2 aUnit;
uniform vec2 uScreen;
uniform vec4 uRect;
out vec2 vUnit;
void main() {
    vUnit = aUnit;
    vec2 pixel = uRect.xy + aUnit * uRect.zw;
    gl_Position = vec4(pixel / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// One program per kind of rectangle (MODE: 0 rounded panel, 1 text), so a software renderer
// never runs the other kind's code for every pixel.
const char* kOverlayFragment = R"(
in vec2 vUnit;
uniform vec4 uRect;
uniform vec4 uColor;
uniform float uRadius;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
#if MODE == 0
    vec2 halfSize = uRect.zw * 0.5;
    vec2 p = abs((vUnit - 0.5) * uRect.zw) - (halfSize - vec2(uRadius));
    float d = length(max(p, 0.0)) + min(max(p.x, p.y), 0.0) - uRadius;
    fragColor = vec4(uColor.rgb, uColor.a * clamp(0.5 - d, 0.0, 1.0));
#else
    float coverage = texture(uTexture, vec2(vUnit.x, 1.0 - vUnit.y)).a;
    fragColor = vec4(uColor.rgb, uColor.a * coverage);
#endif
}
)";

// Six such vertices make one sprite, 54 floats. PushSprite's order, the attribute offsets in
// Initialise and the locations in kSpriteVertex have to agree with this layout.
constexpr int kSpriteFloats = 9;  // position 3, corner 2, colour 4

// The sky's grid: columns split evenly, rows split evenly below and above the glow's peak.
constexpr int kSkyColumns = 8;
// The rows are 0.124 apart below the peak and about 0.127 above it, so the strips are nearly even.
constexpr int kSkyRowsBelow = 5, kSkyRowsAbove = 3;
// Must equal the 0.62 in kSkyVertex. The even number of columns puts x = 0.5 on a grid line as
// well, so a vertex sits right on the peak.
constexpr float kSkyPeak = 0.62f;

// Two floats a vertex, two triangles a cell. Nine row positions bound eight strips, and eight
// columns make 64 cells: 384 vertices, 768 floats.
std::vector<float> SkyGrid() {
    std::vector<float> ys;
    for (int row = 0; row <= kSkyRowsBelow; ++row) ys.push_back(kSkyPeak * static_cast<float>(row) / kSkyRowsBelow);
    // Starts at 1 because the loop before has already added the peak's own row.
    for (int row = 1; row <= kSkyRowsAbove; ++row)
        ys.push_back(kSkyPeak + (1.0f - kSkyPeak) * static_cast<float>(row) / kSkyRowsAbove);
    std::vector<float> out;
    for (std::size_t row = 0; row + 1 < ys.size(); ++row)
        for (int column = 0; column < kSkyColumns; ++column) {
            const float x0 = static_cast<float>(column) / kSkyColumns, x1 = static_cast<float>(column + 1) / kSkyColumns;
            const float y0 = ys[row], y1 = ys[row + 1];
            out.insert(out.end(), {x0, y0, x1, y0, x1, y1, x0, y0, x1, y1, x0, y1});
        }
    return out;
}

// axisA and axisB reach from the centre to the middle of an edge, so they are half the quad's
// sides. Callers count sprites by dividing the list by 54 floats, so each call must add exactly
// six vertices.
void PushSprite(std::vector<float>& out, const glm::vec3& centre, const glm::vec3& axisA, const glm::vec3& axisB,
                const glm::vec4& color) {
    const float corners[6][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
    for (const auto& c : corners) {
        const glm::vec3 p = centre + axisA * c[0] + axisB * c[1];
        out.insert(out.end(), {p.x, p.y, p.z, c[0], c[1], color.r, color.g, color.b, color.a});
    }
}

}  // namespace

// The light's direction is normalised here because the mesh shader uses it in dot products as it
// comes.
GlRenderer::GlRenderer(GlRendererOptions options)
    : _options(std::move(options)), _towardLight(glm::normalize(glm::vec3(-0.4f, 1.0f, 0.5f))) {}

// The GL context must still be current, since ReleaseGl deletes objects in it.
GlRenderer::~GlRenderer() {
    if (_checking)
        Log::Info("{} frames drawn in parts were compared with the whole frame: {} differed", _checkedFrames,
                  _differingFrames);
    // Cleared only if it still points here; another renderer may have registered itself since.
    if (ScreenCapture::Current() == this) ScreenCapture::SetCurrent(nullptr);
    ReleaseGl();
}

// Takes the renderer back to its state before Initialise, except that the fonts stay open. Handles
// are zeroed after deletion, so a second call skips them.
void GlRenderer::ReleaseGl() {
    if (_instanceUbo) glDeleteBuffers(1, &_instanceUbo);
    if (_spriteVbo) glDeleteBuffers(1, &_spriteVbo);
    if (_spriteVao) glDeleteVertexArrays(1, &_spriteVao);
    if (_quadVbo) glDeleteBuffers(1, &_quadVbo);
    if (_quadVao) glDeleteVertexArrays(1, &_quadVao);
    if (_skyVbo) glDeleteBuffers(1, &_skyVbo);
    if (_skyVao) glDeleteVertexArrays(1, &_skyVao);
    _instanceUbo = _spriteVbo = _spriteVao = _quadVbo = _quadVao = _skyVbo = _skyVao = 0;
    // With zero capacities the next BuildPasses allocates storage for the new buffers. The old
    // numbers would let it write into buffers that have none.
    _instanceCapacity = _spriteCapacity = 0;
    for (auto& details : _meshes)
        for (auto& mesh : details) mesh.reset();
    _meshProgram.Release();
    _spriteProgram.Release();
    _skyProgram.Release();
    for (GlProgram& program : _overlayPrograms) program.Release();
    _overlay = nullptr;
    _target.Release();
    _text.ReleaseTextures();
    _widgets.Release();
    _kept = RgbImage{};
    _keptIsLast = false;
    // The signatures describe a picture in the old context's buffers, and nothing in a new context
    // holds that picture.
    _damage.Reset();
    _ready = false;
}

// Looks for a known name anywhere in the string, ignoring case, since drivers add versions and
// other details around it.
bool GlRenderer::IsSoftwareRenderer(const std::string& name) {
    std::string lower(name);
    // tolower is undefined for negative values other than EOF, hence the unsigned char for bytes
    // above 127.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const char* soft : {"llvmpipe", "softpipe", "swrast", "swiftshader", "software rasterizer"})
        if (lower.find(soft) != std::string::npos) return true;
    return false;
}

// The array index is the MODE number compiled into the shader. UseOverlay indexes by OverlayMode,
// so that enum's values must follow the same order.
bool GlRenderer::BuildOverlayPrograms(std::string& error) {
    for (std::size_t mode = 0; mode < _overlayPrograms.size(); ++mode) {
        const std::string fragment =
            "#define MODE " + std::to_string(mode) + "\n" + kOverlayFragment;
        if (!_overlayPrograms[mode].Build(kOverlayVertex, fragment.c_str(), error)) return false;
    }
    return true;
}

// Sets the screen size at each switch because the window may have been resized since. _overlay
// remembers the program for DrawRect and for the uniforms DrawCanvas sets.
GlProgram& GlRenderer::UseOverlay(OverlayMode mode) {
    GlProgram& p = _overlayPrograms[static_cast<std::size_t>(mode)];
    p.Use();
    glUniform2f(p.Uniform("uScreen"), static_cast<float>(_width), static_cast<float>(_height));
    _overlay = &p;
    return p;
}

// Needs a current GL context. _ready is set only at the very end, so after a failure on a fresh
// renderer EndFrame and Present do nothing; what was created by then is deleted by ReleaseGl.
bool GlRenderer::Initialise(std::string& error) {
    const auto* rendererName = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (const char* check = std::getenv("QUORVALE_CHECK_FRAMES"); check && std::string_view(check) == "1") _checking = true;
    if (const char* forced = std::getenv("QUORVALE_SAMPLES"); forced && *forced) {
        // The environment wins over the option. Text that is no number reads as 0, and a negative
        // number is raised to 0.
        _options.samples = std::max(0, std::atoi(forced));
    } else if (_options.samples == GlRendererOptions::kAutomaticSamples) {
        _options.samples = rendererName && IsSoftwareRenderer(rendererName) ? GlRendererOptions::kSoftwareSamples : 4;
    }
    // Drawing straight into the window needs its depth buffer.
    GLint depthType = GL_NONE, depthBits = 0;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &depthType);
    if (depthType != GL_NONE)
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &depthBits);
    // No depth buffer at all leaves depthBits at 0, so that case also ends up drawing offscreen.
    if (depthBits < 16) _options.offscreen = true;
    GLint blockBytes = 0, alignment = 0;
    glGetIntegerv(GL_MAX_UNIFORM_BLOCK_SIZE, &blockBytes);
    glGetIntegerv(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, &alignment);
    // DrawBatches binds ranges that start at any multiple of 256 bytes; a coarser alignment would
    // make some of those offsets invalid.
    if (alignment > static_cast<GLint>(sizeof(GlMeshInstance))) {
        error = "uniform buffers need offsets aligned to " + std::to_string(alignment) + " bytes";
        return false;
    }
    // A 16384-byte block holds 64 instances and a 65536-byte one 256, which is also the cap. The
    // lower bound of 1 matters because DrawBatches steps by this number and would never advance by
    // 0.
    _instancesPerBlock = std::clamp<std::size_t>(static_cast<std::size_t>(blockBytes) / sizeof(GlMeshInstance), 1, 256);
    const std::string header =
        "#define MAX_INSTANCES " + std::to_string(_instancesPerBlock) + "\n" + kInstanceBlock;
    // Only the vertex stage reads the instances. Mesa binds a std140 block to every stage that
    // declares it, read or not, and its software rasteriser copies the fragment stage's bound
    // blocks into the frame's command memory (a whole block for each draw of each pass), so the
    // fragment stage does not declare it.
    const std::string meshVertex = header + kMeshVertex;
    // Stops at the first program that fails, so error holds that program's log.
    if (!_meshProgram.Build(meshVertex.c_str(), kMeshFragment, error) ||
        !_spriteProgram.Build(kSpriteVertex, kSpriteFragment, error) ||
        !_skyProgram.Build(kSkyVertex, kSkyFragment, error) ||
        !BuildOverlayPrograms(error))
        return false;
    for (std::size_t kind = 0; kind < _meshes.size(); ++kind)
        for (std::size_t detail = 0; detail < _meshes[kind].size(); ++detail) {
            _meshes[kind][detail] = std::make_unique<GlMesh>();
            const MeshData data = MeshBuilder::Build(static_cast<MeshKind>(kind), static_cast<int>(detail));
            // How far this kind reaches at any detail: where a frame may have to draw it again.
            Reach& reach = _reach[kind];
            for (const MeshVertex& vertex : data.vertices) {
                reach.position = glm::max(reach.position, glm::abs(vertex.position));
                reach.corner = glm::max(reach.corner, glm::abs(vertex.corner));
                reach.normal = glm::max(reach.normal, glm::abs(vertex.normal));
            }
            _meshes[kind][detail]->Upload(data);
        }

    // The GLSL names no binding point, so the block is tied to one here; DrawBatches binds its
    // buffer ranges to the same point.
    glUniformBlockBinding(_meshProgram.Id(), glGetUniformBlockIndex(_meshProgram.Id(), "Instances"), kInstanceBinding);
    glGenBuffers(1, &_instanceUbo);
    glGenVertexArrays(1, &_spriteVao);
    glGenBuffers(1, &_spriteVbo);
    glBindVertexArray(_spriteVao);
    glBindBuffer(GL_ARRAY_BUFFER, _spriteVbo);
    // Nine floats make a stride of 36 bytes, with the position at byte 0, the corner at 12 and the
    // colour at 20.
    const auto stride = static_cast<GLsizei>(kSpriteFloats * sizeof(float));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(5 * sizeof(float)));

    // Two triangles over the unit square. The overlay shader stretches them to uRect, so one
    // buffer serves panels and text of any size.
    const float unit[] = {0, 0, 1, 0, 1, 1, 0, 0, 1, 1, 0, 1};
    glGenVertexArrays(1, &_quadVao);
    glGenBuffers(1, &_quadVbo);
    glBindVertexArray(_quadVao);
    glBindBuffer(GL_ARRAY_BUFFER, _quadVbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof(unit), unit, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    const std::vector<float> sky = SkyGrid();
    _skyVertices = static_cast<GLsizei>(sky.size() / 2);
    glGenVertexArrays(1, &_skyVao);
    glGenBuffers(1, &_skyVbo);
    glBindVertexArray(_skyVao);
    glBindBuffer(GL_ARRAY_BUFFER, _skyVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sky.size() * sizeof(float)), sky.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    // With no vertex array bound, later attribute calls cannot change the sky's by accident.
    glBindVertexArray(0);

    std::string textError;
    // Opened once: the fonts stay open when the renderer starts again in a new context.
    if (!_textReady) _textReady = _text.Open(_options.fontFamily, textError);
    std::string widgetError;
    const auto sprites = _options.spriteFolder.empty() ? AssetLoader::Root() / "ui" : _options.spriteFolder;
    _widgets.SetCacheFolder(_options.cacheFolder);
    // Neither widgets nor text are essential: a failure is logged, and the flag makes RecordCanvas
    // leave them out while the rest is drawn.
    _widgetsReady = _widgets.Initialise(sprites, widgetError);
    if (!_widgetsReady) Log::Error("UI widgets will not be drawn: {}", widgetError);
    if (!_textReady) Log::Error("Labels will not be drawn: {}", textError);
    // GL holds an error until it is asked for, so this one check covers the buffer and vertex
    // array calls above, running out of memory included.
    if (glGetError() != GL_NO_ERROR) {
        error = "the GL context refused the renderer's resources";
        return false;
    }
    _damage.Reset();
    _ready = true;
    ScreenCapture::SetCurrent(this);
    return true;
}

// Works in three steps: prepare all items without drawing, find the rectangles that changed, paint
// those. The order matters, because the damage tracker needs the bounds and signatures of the
// complete frame before the first pass can be built. When it returns early, _unchanged stays
// false.
void GlRenderer::EndFrame() {
    _unchanged = false;
    // While holding, a frame is drawn only if one has been asked for through _keepNext, which
    // Present then copies.
    if (!_ready || (_holding && !_keepNext)) return;
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    // The size in pixels, which on a high-density display is larger than the window's size in
    // points.
    if (window) SDL_GL_GetDrawableSize(window, &_width, &_height);
    if (_width <= 0 || _height <= 0 || !_target.Resize(_width, _height, _options.samples, _options.offscreen)) return;
    const int age = _target.Age();
    _target.BindForDrawing();
    // Cleared before the Prepare functions and RecordCanvas, which already fill in their counts.
    _stats = {};

    // First what the frame draws and where, with nothing drawn yet.
    Camera* camera = Camera::main();
    Engine* engine = Engine::Current();
    // Without a camera or an engine there is no view: the frame is then the sky and whatever the
    // canvas has.
    const bool seen = camera && engine;
    glm::mat4 viewProjection(1.0f);
    glm::vec3 forward(0.0f, 0.0f, -1.0f);
    if (seen) {
        const Transform& eye = camera->GetTransform();
        forward = eye.Forward();
        _list.Collect(*engine, forward, _towardLight);
        const glm::mat4 view = camera->ViewMatrix();
        viewProjection = camera->ProjectionMatrix() * view;
        // A perspective camera is judged at ten units away; the game's camera is orthographic.
        const float areaHeight = camera->viewArea.w > 1e-3f ? camera->viewArea.w : 1.0f;
        // With orthographicSize 5, a viewArea.w of 1 and a height of 1080 pixels, one unit covers
        // 108 pixels. A viewArea.w of 0.5 doubles the half height to 10 and gives 54.
        const float halfHeight = camera->orthographic ? camera->orthographicSize / areaHeight
                                                      : 10.0f * std::tan(glm::radians(camera->fieldOfView) * 0.5f);
        _pixelsPerUnit = static_cast<float>(_height) / (2.0f * std::max(halfHeight, 1e-3f));
        // Meshes wind counter-clockwise outside; a view that mirrors the world (the camera's does,
        // the world being left-handed) turns that clockwise on screen.
        _clockwise = glm::determinant(glm::mat3(view)) < 0.0f;
        // Has to follow _pixelsPerUnit, from which each draw's mesh detail and so its batch key
        // are chosen.
        PrepareInstances(viewProjection);
        PrepareSprites(viewProjection, eye.Right(), eye.Up());
    } else {
        _list.Clear();
        // Still collected with an engine but no camera, because panels and labels come from the
        // same list. The meshes, shadows and sprites in it are not used.
        if (engine) _list.Collect(*engine, glm::vec3(0.0f, 0.0f, -1.0f), _towardLight);
        _instances.clear();
        _instanceKeys.clear();
        _instanceBounds.clear();
        _opaqueInstances = 0;
        _sprites.clear();
        _spriteBounds.clear();
        _shadowSprites = 0;
    }
    RecordCanvas();

    // Then where it differs from the picture the buffer holds. What every item shares (the
    // camera, the sky, the light, the UI pictures) is the frame's key: another key, all of it.
    std::uint64_t key = Signature::OfValue(viewProjection);
    key = Signature::OfValue(seen, key);
    key = Signature::OfValue(_clockwise, key);
    key = Signature::OfValue(_skyTop, key);
    key = Signature::OfValue(_skyBottom, key);
    key = Signature::OfValue(_towardLight, key);
    key = Signature::OfValue(_widgets.AtlasGeneration(), key);
    _damage.Begin(_width, _height, key);
    for (std::size_t i = 0; i < _instances.size(); ++i) {
        // Whether the instance is opaque is part of its signature: the same data drawn blended
        // gives another picture. The batch key is in it too, as it decides which mesh is drawn.
        std::uint64_t signature = Signature::OfValue(_instanceKeys[i], Signature::OfValue(i < _opaqueInstances));
        _damage.Add(Signature::OfValue(_instances[i], signature), _instanceBounds[i]);
    }
    const std::size_t spriteFloats = 6 * kSpriteFloats;
    // Hashes the sprite's 54 floats together with its group, since a shadow and a particle with
    // equal vertices are shaded and blended differently.
    for (std::size_t i = 0; i < _spriteBounds.size(); ++i)
        _damage.Add(Signature::Of(&_sprites[i * spriteFloats], spriteFloats * sizeof(float),
                                  Signature::OfValue(i < _shadowSprites)),
                    _spriteBounds[i]);
    for (const CanvasItem& item : _canvas) _damage.Add(item.signature, item.bounds);
    BuildPasses(_damage.End(_changesOnly ? age : 0));

    DrawPasses(seen, viewProjection, forward);
    // Worth doing only if parts were drawn; after a whole frame both pictures would come from the
    // same drawing.
    if (_checking && !_damage.WasWhole()) CheckAgainstWhole(seen, viewProjection, forward);
    // No pass means that nothing was painted. If CheckAgainstWhole has rebuilt the passes, its
    // whole-frame pass is in the list and the frame counts as changed.
    _unchanged = _passes.empty();
    glDisable(GL_SCISSOR_TEST);
    if (_textReady) _text.EndFrame();
    glBindVertexArray(0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Draws from the buffers BuildPasses has filled and changes none of the prepared data, so
// CheckAgainstWhole can call it again. Each pass sets the states its sky needs itself and does not
// rely on what the pass before left.
void GlRenderer::DrawPasses(bool seen, const glm::mat4& viewProjection, const glm::vec3& forward) {
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glFrontFace(_clockwise ? GL_CW : GL_CCW);
    for (const Pass& pass : _passes) {
        if (pass.whole) {
            glDisable(GL_SCISSOR_TEST);
        } else {
            glEnable(GL_SCISSOR_TEST);
            Scissor(pass.rect);
        }
        // The sky covers the whole frame at the far plane, so it stands in for clearing the colour
        // and the depth: one pass over the frame instead of two.
        glDisable(GL_BLEND);
        // GL writes depth only while the depth test is enabled, so it is on with GL_ALWAYS: the
        // sky passes everywhere and replaces the old depth with the far value.
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_ALWAYS);
        glDepthMask(GL_TRUE);
        DrawSky();
        glDisable(GL_DEPTH_TEST);
        if (seen) {
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(GL_LEQUAL);
            glEnable(GL_CULL_FACE);
            DrawBatches(pass.opaque, viewProjection, forward);
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            // Blended items are hidden by opaque meshes in front of them but write no depth, so
            // they do not cut holes into one another.
            glDepthMask(GL_FALSE);
            DrawSprites(pass, viewProjection, forward);
            glDepthMask(GL_TRUE);
            // Off for the canvas and the next pass's sky. Their triangles wind counter-clockwise
            // on screen, which is the back side when _clockwise is set, so culling would remove
            // them.
            glDisable(GL_CULL_FACE);
            glDisable(GL_DEPTH_TEST);
        }
        DrawCanvas(pass.rect, pass.whole);
        ++_stats.passes;
        _stats.drawnPixels += pass.rect.Area();
    }
    glDisable(GL_SCISSOR_TEST);
}

// A self-check: reads back the frame as drawn in parts, draws it again whole, and compares the
// two. The whole version stays in the buffer. It costs two readbacks and a full redraw, and runs
// only when _checking is set.
void GlRenderer::CheckAgainstWhole(bool seen, const glm::mat4& viewProjection, const glm::vec3& forward) {
    const RgbImage parts = _target.ReadDrawn();
    if (parts.IsEmpty()) return;
    const GlFrameStats drawn = _stats;
    BuildPasses({PixelRect{0, 0, _width, _height}});
    _target.BindForDrawing();
    DrawPasses(seen, viewProjection, forward);
    const RgbImage whole = _target.ReadDrawn();
    // Puts the counts back, so the statistics tell of the frame in parts and not of the extra
    // drawing.
    _stats = drawn;
    ++_checkedFrames;
    long long differing = 0;
    PixelRect where;
    for (int y = 0; y < whole.height; ++y)
        for (int x = 0; x < whole.width; ++x) {
            const std::uint8_t* a = parts.Pixel(x, y);
            const std::uint8_t* b = whole.Pixel(x, y);
            // Colours must match exactly, with no tolerance: the same items drawn under a scissor
            // should give the same pixels.
            if (a[0] == b[0] && a[1] == b[1] && a[2] == b[2]) continue;
            ++differing;
            // Rows of the images run top-down; rectangles count from the bottom.
            where = where.Union({x, whole.height - 1 - y, x + 1, whole.height - y});
        }
    if (differing == 0) return;
    ++_differingFrames;
    Log::Error("A frame drawn in parts differs from the whole frame in {} pixels, within {},{} to {},{}", differing,
               where.x0, where.y0, where.x1, where.y1);
}

// GL refuses a negative width or height, so an inverted rectangle becomes an empty one.
void GlRenderer::Scissor(const PixelRect& rect) const {
    glScissor(rect.x0, rect.y0, std::max(0, rect.x1 - rect.x0), std::max(0, rect.y1 - rect.y0));
}

// kSkyVertex puts z and w at 1, the far plane, whatever the camera. Blending and depth state are
// left to the caller.
void GlRenderer::DrawSky() {
    _skyProgram.Use();
    glUniform3fv(_skyProgram.Uniform("uTop"), 1, glm::value_ptr(_skyTop));
    glUniform3fv(_skyProgram.Uniform("uBottom"), 1, glm::value_ptr(_skyBottom));
    glBindVertexArray(_skyVao);
    glDrawArrays(GL_TRIANGLES, 0, _skyVertices);
}

// The box on the screen, in pixels from the bottom left, around the eight projected corners of low
// and high. It may be larger than the object but not smaller, which the damage rectangles rely on.
PixelRect GlRenderer::Project(const glm::mat4& modelViewProjection, const glm::vec3& low, const glm::vec3& high) const {
    float x0 = std::numeric_limits<float>::max(), y0 = x0, x1 = -x0, y1 = -x0;
    // Each bit of the index picks one axis's high end: corner 5, binary 101, has the high x, the
    // low y and the high z.
    for (int corner = 0; corner < 8; ++corner) {
        const glm::vec4 clip = modelViewProjection * glm::vec4(corner & 1 ? high.x : low.x, corner & 2 ? high.y : low.y,
                                                               corner & 4 ? high.z : low.z, 1.0f);
        // Behind a perspective eye a corner has no place on the screen: anywhere, then.
        if (clip.w <= 1e-6f) return {0, 0, _width, _height};
        const float x = (clip.x / clip.w * 0.5f + 0.5f) * static_cast<float>(_width);
        const float y = (clip.y / clip.w * 0.5f + 0.5f) * static_cast<float>(_height);
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
    }
    // Two pixels more for the rasteriser's rounding at the edges.
    return PixelRect::Around(x0, y0, x1, y1, 2);
}

// Fills three lists that share an index: instance data, batch keys and screen bounds. Opaque
// instances come first, and _opaqueInstances marks where the blended ones begin; append is what
// keeps the lists equally long.
void GlRenderer::PrepareInstances(const glm::mat4& viewProjection) {
    _instances.clear();
    _instanceKeys.clear();
    _instanceBounds.clear();
    auto append = [&](int key, const MeshDraw& draw) {
        GlMeshInstance instance;
        instance.model = draw.model;
        for (int column = 0; column < 3; ++column) instance.normalMatrix[column] = glm::vec4(draw.normalMatrix[column], 0.0f);
        instance.size = glm::vec4(draw.shape.size, 0.0f);
        instance.bevel = glm::vec4(draw.shape.bevel, 0.0f);
        instance.normalScale = glm::vec4(draw.shape.normalScale, 1.0f);
        instance.color = draw.material.color;
        // The sign alone tells the shader which way to go: -1 returns the plain colour plus
        // emission, while a lit material has at least 1.
        instance.emission = glm::vec4(draw.material.emission,
                                      draw.material.unlit ? -1.0f : std::max(draw.material.shininess, 1.0f));
        _instances.push_back(instance);
        _instanceKeys.push_back(key);
        // The vertex shader's placing (MeshShape) at its farthest: each term at its largest.
        const Reach& reach = _reach[static_cast<std::size_t>(draw.kind)];
        // With reaches of 0 for position, 1 for corner and 1 for normal, a size of 2 and a bevel
        // of 0.1, this gives 0 + 0.9 + 0.1 = 1, half the size. The shader's three terms need not
        // peak at the same vertex, so the box can be too large.
        const glm::vec3 extent = reach.position * draw.shape.size +
                                 reach.corner * glm::abs(0.5f * draw.shape.size - draw.shape.bevel) +
                                 reach.normal * glm::abs(draw.shape.bevel);
        _instanceBounds.push_back(Project(viewProjection * draw.model, -extent, extent));
    };
    // Opaque meshes in any order the depth test allows: grouped by mesh, one draw a group.
    _sorted.clear();
    for (const MeshDraw& draw : _list.opaque) _sorted.emplace_back(BatchKey(draw), &draw);
    // Stable, so draws of one mesh keep the list's order. Under GL_LEQUAL the later of two
    // coincident faces wins, and an order that varied between frames would make them flicker.
    std::stable_sort(_sorted.begin(), _sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [key, draw] : _sorted) append(key, *draw);
    _opaqueInstances = _instances.size();
    // Blended meshes keep their far-to-near order; only neighbours of one mesh share a draw.
    for (const MeshDraw& draw : _list.transparent) append(BatchKey(draw), draw);
    _stats.meshes = static_cast<int>(_instances.size());
}

// Puts shadows first and particles after them into one vertex list, then works out one screen box
// per sprite. _shadowSprites marks the border between the groups, counted in sprites and not in
// floats.
void GlRenderer::PrepareSprites(const glm::mat4& viewProjection, const glm::vec3& cameraRight,
                                const glm::vec3& cameraUp) {
    // Shadows lie on the floor; particles face the camera.
    _sprites.clear();
    _spriteBounds.clear();
    // The zero alpha is not used: each shadow brings its own.
    const glm::vec4 shade{0.12f, 0.10f, 0.22f, 0.0f};
    for (const ShadowDraw& shadow : _list.shadows)
        PushSprite(_sprites, shadow.centre, glm::vec3(shadow.radius, 0.0f, 0.0f), glm::vec3(0.0f, 0.0f, -shadow.radius),
                   glm::vec4(glm::vec3(shade), shadow.alpha));
    // Taken before the particles are added, while the list holds nothing but shadows.
    _shadowSprites = _sprites.size() / (6 * kSpriteFloats);
    for (const auto& particle : _list.particles)
        PushSprite(_sprites, particle.position, cameraRight * particle.size, cameraUp * particle.size, particle.color);
    const std::size_t count = _sprites.size() / (6 * kSpriteFloats);
    for (std::size_t sprite = 0; sprite < count; ++sprite) {
        // The quad's corners are among its six vertices.
        glm::vec3 low(std::numeric_limits<float>::max()), high(-std::numeric_limits<float>::max());
        for (std::size_t vertex = 0; vertex < 6; ++vertex) {
            const float* at = &_sprites[(sprite * 6 + vertex) * kSpriteFloats];
            low = glm::min(low, glm::vec3(at[0], at[1], at[2]));
            high = glm::max(high, glm::vec3(at[0], at[1], at[2]));
        }
        _spriteBounds.push_back(Project(viewProjection, low, high));
    }
    _stats.shadows = static_cast<int>(_list.shadows.size());
    _stats.particles = static_cast<int>(_list.particles.size());
}

// Makes one pass per rectangle and uploads the data of all of them at once, so drawing needs only
// offsets. An item that reaches into two rectangles is copied for both. With no rectangles there
// are no passes and nothing is uploaded.
void GlRenderer::BuildPasses(const std::vector<PixelRect>& rects) {
    _passes.clear();
    _passInstances.clear();
    _spriteVertices.clear();
    const PixelRect frame{0, 0, _width, _height};
    const std::size_t spriteFloats = 6 * kSpriteFloats;
    for (const PixelRect& rect : rects) {
        Pass pass;
        pass.rect = rect;
        pass.whole = rect == frame;
        // Only what reaches into the rectangle, in the frame's order.
        auto take = [&](std::size_t begin, std::size_t end, std::vector<Batch>& batches) {
            for (std::size_t i = begin; i < end; ++i) {
                // Bounds are not tested for a whole pass, which takes everything, even items whose
                // box lies outside the frame.
                if (!pass.whole && !_instanceBounds[i].Intersects(rect)) continue;
                // Only direct neighbours join: keys 3, 3, 5, 3 become batches of 2, 1 and 1.
                // Joining the last 3 to the first two would break the far-to-near order of blended
                // meshes.
                if (!batches.empty() && batches.back().key == _instanceKeys[i])
                    ++batches.back().count;
                else
                    batches.push_back({_instanceKeys[i], _passInstances.size(), 1});
                _passInstances.push_back(_instances[i]);
            }
        };
        take(0, _opaqueInstances, pass.opaque);
        take(_opaqueInstances, _instances.size(), pass.transparent);
        auto sprites = [&](std::size_t begin, std::size_t end, std::size_t& first, std::size_t& count) {
            // Counted in vertices, as glDrawArrays wants it: a group that starts after two sprites
            // has first = 12.
            first = _spriteVertices.size() / kSpriteFloats;
            for (std::size_t i = begin; i < end; ++i)
                if (pass.whole || _spriteBounds[i].Intersects(rect))
                    _spriteVertices.insert(_spriteVertices.end(), _sprites.begin() + static_cast<std::ptrdiff_t>(i * spriteFloats),
                                           _sprites.begin() + static_cast<std::ptrdiff_t>((i + 1) * spriteFloats));
            count = _spriteVertices.size() / kSpriteFloats - first;
        };
        sprites(0, _shadowSprites, pass.shadowFirst, pass.shadowCount);
        sprites(_shadowSprites, _spriteBounds.size(), pass.glowFirst, pass.glowCount);
        _passes.push_back(std::move(pass));
    }
    if (!_passInstances.empty()) {
        glBindBuffer(GL_UNIFORM_BUFFER, _instanceUbo);
        const std::size_t bytes = _passInstances.size() * sizeof(GlMeshInstance);
        // Every draw binds a whole block (GL leaves a smaller range undefined, WebGL refuses it), so
        // the buffer reaches one block past the last instance.
        const std::size_t needed = bytes + _instancesPerBlock * sizeof(GlMeshInstance);
        if (needed > _instanceCapacity) {
            // At least doubles, so a scene that grows slowly does not reallocate each frame. With
            // 10 instances and 64 to a block, the first allocation is 74 * 256 = 18944 bytes. The
            // old contents are lost, which is fine because all instances are written next.
            _instanceCapacity = std::max(needed, _instanceCapacity * 2);
            glBufferData(GL_UNIFORM_BUFFER, static_cast<GLsizeiptr>(_instanceCapacity), nullptr, GL_STREAM_DRAW);
        }
        glBufferSubData(GL_UNIFORM_BUFFER, 0, static_cast<GLsizeiptr>(bytes), _passInstances.data());
    }
    if (!_spriteVertices.empty()) {
        glBindBuffer(GL_ARRAY_BUFFER, _spriteVbo);
        const std::size_t bytes = _spriteVertices.size() * sizeof(float);
        // Grows like the instance buffer, but needs no extra room at the end, since the draws read
        // only the vertices that are there.
        if (bytes > _spriteCapacity) {
            _spriteCapacity = std::max(bytes, _spriteCapacity * 2);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_spriteCapacity), nullptr, GL_STREAM_DRAW);
        }
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), _spriteVertices.data());
    }
}

// Serves opaque and blended meshes alike; blending, culling and depth writes are as the caller has
// set them. Batches are drawn in the order given.
void GlRenderer::DrawBatches(const std::vector<Batch>& batches, const glm::mat4& viewProjection,
                             const glm::vec3& viewForward) {
    if (batches.empty()) return;
    GlProgram& p = _meshProgram;
    p.Use();
    glUniformMatrix4fv(p.Uniform("uViewProjection"), 1, GL_FALSE, glm::value_ptr(viewProjection));
    glUniform3fv(p.Uniform("uTowardLight"), 1, glm::value_ptr(_towardLight));
    const glm::vec3 towardViewer = -viewForward;
    glUniform3fv(p.Uniform("uTowardViewer"), 1, glm::value_ptr(towardViewer));
    // One halfway vector does for the whole frame, because the light is directional and a single
    // view direction is used for all vertices.
    const glm::vec3 halfway = glm::normalize(_towardLight + towardViewer);
    glUniform3fv(p.Uniform("uHalfway"), 1, glm::value_ptr(halfway));
    for (const Batch& batch : batches) {
        // Undoes BatchKey. If there were 3 levels, key 7 would be kind 2, detail 1.
        const auto kind = static_cast<std::size_t>(batch.key / MeshBuilder::kDetailLevels);
        const auto detail = static_cast<std::size_t>(batch.key % MeshBuilder::kDetailLevels);
        // A batch larger than one uniform block goes in several draws.
        for (std::size_t done = 0; done < batch.count; done += _instancesPerBlock) {
            // With 64 instances to a block, a batch of 150 goes as 64, 64 and 22.
            const std::size_t count = std::min(_instancesPerBlock, batch.count - done);
            // gl_InstanceID starts at 0 in each draw, so moving the start of the range is what
            // selects the next instances.
            glBindBufferRange(GL_UNIFORM_BUFFER, kInstanceBinding, _instanceUbo,
                              static_cast<GLintptr>((batch.first + done) * sizeof(GlMeshInstance)),
                              static_cast<GLsizeiptr>(_instancesPerBlock * sizeof(GlMeshInstance)));
            _meshes[kind][detail]->DrawInstances(count);
        }
    }
}

// One number per pair of kind and detail, so equal keys mean the same GlMesh. This holds only
// while Detail stays below kDetailLevels.
int GlRenderer::BatchKey(const MeshDraw& draw) const {
    return static_cast<int>(draw.kind) * MeshBuilder::kDetailLevels + Detail(draw);
}

// The detail follows from the rounding's radius in pixels, so zooming or resizing the window can
// change an object's mesh and with it its key.
int GlRenderer::Detail(const MeshDraw& draw) const {
    return MeshBuilder::DetailFor(draw.kind, draw.roundRadius * _pixelsPerUnit);
}

// Expects the state DrawPasses has set: depth test on, depth writes off, ordinary blending. It
// returns with culling off and ordinary blending again.
void GlRenderer::DrawSprites(const Pass& pass, const glm::mat4& viewProjection, const glm::vec3& viewForward) {
    // Shadows lie on the floor; blended meshes go over them; particles glow over everything.
    auto drawSprites = [&](std::size_t first, std::size_t count, bool glow) {
        if (count == 0) return;
        _spriteProgram.Use();
        glUniformMatrix4fv(_spriteProgram.Uniform("uViewProjection"), 1, GL_FALSE, glm::value_ptr(viewProjection));
        glUniform1i(_spriteProgram.Uniform("uGlow"), glow ? 1 : 0);
        glBindVertexArray(_spriteVao);
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(first), static_cast<GLsizei>(count));
    };
    // A sprite may show either side to the camera, so it is not culled; the closed meshes between
    // the two groups are.
    glDisable(GL_CULL_FACE);
    drawSprites(pass.shadowFirst, pass.shadowCount, false);
    glEnable(GL_CULL_FACE);
    DrawBatches(pass.transparent, viewProjection, viewForward);
    glDisable(GL_CULL_FACE);
    // Particles add their light to what is there. The sum does not depend on their order, so they
    // need no sorting.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    drawSprites(pass.glowFirst, pass.glowCount, true);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

// Lists what the canvas shows in painting order, each item with its bounds and signature; nothing
// is painted before DrawCanvas. The old lists are cleared ahead of the early return, so an empty
// canvas leaves no items of the last frame behind. The lambdas append the items and the loop at
// the end decides their order.
void GlRenderer::RecordCanvas() {
    _canvas.clear();
    _widgets.ClearQuads();
    _widgets.ResetTexts();
    _shownWidgets.clear();
    if (Engine* engine = Engine::Current(); engine && _widgetsReady) {
        _widgetList.Collect(*engine);
        _shownWidgets = _widgetList.shown;
    }
    if (_list.panels.empty() && _list.labels.empty() && _shownWidgets.empty()) return;
    const CanvasLayout layout(static_cast<float>(_width), static_cast<float>(_height));
    // Fitted labels and the text record measure on this frame's layout, whatever layer comes first.
    _widgets.Begin(layout, _width, _height, _textReady ? &_text : nullptr);
    _stats.panels = static_cast<int>(_list.panels.size());

    bool column = false;
    // The texture's GL name is left out of the signature and content stands in for it, because a
    // name says nothing about the picture behind it. Panels have no texture and pass 0 for both.
    auto rectangle = [&](CanvasItem::Kind kind, const glm::vec4& rect, const glm::vec4& color, float radius,
                         GLuint texture, std::uint64_t content) {
        CanvasItem item;
        item.kind = kind;
        item.column = column;
        item.rect = rect;
        item.color = color;
        item.radius = radius;
        item.texture = texture;
        item.bounds = PixelRect::Around(rect.x, rect.y, rect.x + rect.z, rect.y + rect.w, 1);
        std::uint64_t signature = Signature::OfValue(kind, Signature::OfValue(column));
        signature = Signature::OfValue(rect, signature);
        signature = Signature::OfValue(color, signature);
        signature = Signature::OfValue(radius, signature);
        item.signature = Signature::OfValue(content, signature);
        _canvas.push_back(item);
    };
    // The painter's quads laid out since `first`.
    auto quads = [&](std::size_t first) {
        // Quads stay with the widget painter; an item holds just the index, which is valid until
        // the next ClearQuads.
        for (std::size_t quad = first; quad < _widgets.QuadCount(); ++quad) {
            CanvasItem item;
            item.kind = CanvasItem::Kind::Quad;
            item.column = column;
            item.quad = static_cast<std::uint32_t>(quad);
            item.bounds = _widgets.QuadBounds(quad);
            item.signature = Signature::OfValue(column, _widgets.QuadSignature(quad));
            _canvas.push_back(item);
        }
    };
    auto panel = [&](const PanelDraw& draw) {
        const glm::vec2 size = draw.size * layout.Scale();
        const glm::vec2 corner = layout.ToScreen(draw.centre) - size * 0.5f;
        // The radius is capped at half the shorter side, where the ends become half circles: a 200
        // by 40 panel that asks for 30 gets 20.
        rectangle(CanvasItem::Kind::Panel, {corner.x, corner.y, size.x, size.y}, draw.color,
                  std::min(draw.cornerRadius * layout.Scale(), std::min(size.x, size.y) * 0.5f), 0, 0);
    };
    // A label with a box is laid out by the widget painter and becomes quads; any other is one
    // textured rectangle. Without widgets, a boxed label takes the second way too.
    auto label = [&](const LabelDraw& draw) {
        const Label& text = *draw.label;
        if (text.box.x > 0.0f && text.box.y > 0.0f && _widgetsReady) {
            const std::size_t first = _widgets.QuadCount();
            _widgets.DrawFitted(text, draw.anchor);
            quads(first);
            ++_stats.labels;
            return;
        }
        const int pixelSize = static_cast<int>(std::lround(text.size * layout.Scale()));
        // Decides only whether the text goes into the text record. A label anchored to the left or
        // right of the column is still drawn.
        const bool shown = !text.text.empty() && draw.anchor.x >= 0.0f && draw.anchor.x <= CanvasLayout::kWidth;
        if (shown) _widgets.Texts().Note(text.text, text.size * layout.Scale());
        const int wrap = static_cast<int>(std::lround(text.wrapWidth * layout.Scale()));
        const TextTexture* texture = _text.Get(text.text, pixelSize, text.bold, wrap, text.alignment);
        if (!texture) return;
        const glm::vec2 anchor = layout.ToScreen(draw.anchor);
        const float width = static_cast<float>(texture->width), height = static_cast<float>(texture->height);
        float x = anchor.x;
        // Moves x from the anchor to the texture's left edge. A centred text 31 pixels wide at
        // anchor 100 starts at 84.5, which the rounding below makes 85.
        if (text.alignment == TextAlignment::Centre) x -= width * 0.5f;
        if (text.alignment == TextAlignment::Right) x -= width;
        // Whole pixels keep glyph edges crisp.
        x = std::round(x);
        // The anchor is the text's vertical middle, whatever the horizontal alignment.
        const float y = std::round(anchor.y - height * 0.5f);
        if (shown) {
            // A wrapped text's texture may be as wide as the wrap width: where its lines are
            // known (none is wrapped), the widest of them says where the letters are.
            float widest = 0.0f;
            // Goes line by line: "ab\ncd" is measured from 0 to 2 and from 3 to 5, then start is 6
            // and the loop ends. When no newline is left, the minimum turns npos into the text's
            // end.
            for (std::size_t start = 0; start <= text.text.size();) {
                const std::size_t end = std::min(text.text.find('\n', start), text.text.size());
                widest = std::max(widest, static_cast<float>(_text.Measure(text.text.substr(start, end - start),
                                                                            pixelSize, text.bold)));
                start = end + 1;
            }
            float left = x, right = x + width;
            // Narrows the recorded box only if no line had to wrap. For a 300-pixel texture at x =
            // 50 whose widest line is 120, the box runs from 50 to 170 when left-aligned and from
            // 140 to 260 when centred.
            if (widest > 0.0f && widest < width && (wrap <= 0 || widest <= static_cast<float>(wrap))) {
                if (text.alignment == TextAlignment::Left) right = left + widest;
                if (text.alignment == TextAlignment::Right) left = right - widest;
                if (text.alignment == TextAlignment::Centre) left += (width - widest) * 0.5f, right = left + widest;
            }
            // A word wider than the wrap width runs past it.
            bool overflows = false;
            if (wrap > 0 && widest > static_cast<float>(wrap))
                for (std::size_t start = 0; start < text.text.size() && !overflows;) {
                    const std::size_t end = std::min(text.text.find_first_of(" \n", start), text.text.size());
                    // One pixel over the wrap width is tolerated. The loop stops at the first word
                    // that is too wide.
                    overflows = _text.Measure(text.text.substr(start, end - start), pixelSize, text.bold) > wrap + 1;
                    start = end + 1;
                }
            _widgets.Texts().placed.push_back({text.text, {left, y, right, y + height}, text.size * layout.Scale(),
                                               text.layer, _widgets.TextArea(text.layer), overflows});
        }
        // Covers the same five values that were given to _text.Get, so a change in any of them
        // makes the label count as changed.
        std::uint64_t content = Signature::Of(text.text);
        content = Signature::OfValue(pixelSize, content);
        content = Signature::OfValue(text.bold, content);
        content = Signature::OfValue(wrap, content);
        content = Signature::OfValue(text.alignment, content);
        rectangle(CanvasItem::Kind::Text, {x, y, width, height}, text.color, 0.0f, texture->texture, content);
        ++_stats.labels;
    };

    // The strip's layers are cut to the column, whole pixels inward.
    const glm::vec2 columnLow = layout.ToScreen({0.0f, 0.0f});
    const glm::vec2 columnHigh = layout.ToScreen({CanvasLayout::kWidth, CanvasLayout::kHeight});
    const int columnX = static_cast<int>(std::ceil(columnLow.x)), columnY = static_cast<int>(std::ceil(columnLow.y));
    // A column from 10.3 to 310.7 becomes 11 to 310. The maximum keeps the rectangle from turning
    // inside out in a tiny window; it is empty then.
    _column = {columnX, columnY, std::max(columnX, static_cast<int>(std::floor(columnHigh.x))),
               std::max(columnY, static_cast<int>(std::floor(columnHigh.y)))};

    // Layer by layer, lowest first: a layer's panels, its widgets, then its labels over them.
    std::size_t nextPanel = 0, nextLabel = 0, nextWidget = 0;
    while (nextPanel < _list.panels.size() || nextLabel < _list.labels.size() || nextWidget < _shownWidgets.size()) {
        // Takes the lowest layer at the heads of the three lists: with 2, 5 and 2, the panels and
        // widgets of layer 2 go now and the labels wait. This gives the right order only if each
        // list is sorted by layer.
        int layer = std::numeric_limits<int>::max();
        if (nextPanel < _list.panels.size()) layer = _list.panels[nextPanel].layer;
        if (nextLabel < _list.labels.size()) layer = std::min(layer, _list.labels[nextLabel].layer);
        if (nextWidget < _shownWidgets.size()) layer = std::min(layer, _shownWidgets[nextWidget]->layer);
        // The lambdas hold this variable by reference, so it must be set before any of the layer's
        // items are added.
        column = layer < CanvasLayout::kColumnLayers;
        for (; nextPanel < _list.panels.size() && _list.panels[nextPanel].layer == layer; ++nextPanel)
            panel(_list.panels[nextPanel]);
        if (nextWidget < _shownWidgets.size() && _shownWidgets[nextWidget]->layer == layer) {
            _widgets.Begin(layout, _width, _height, _textReady ? &_text : nullptr);
            // Remembering the count lets quads() pick up just this layer's quads and put them
            // between its panels and its labels.
            const std::size_t first = _widgets.QuadCount();
            for (; nextWidget < _shownWidgets.size() && _shownWidgets[nextWidget]->layer == layer; ++nextWidget)
                _widgets.Draw(*_shownWidgets[nextWidget]);
            _stats.widgets += _widgets.Drawn();
            quads(first);
        }
        // Labels are stepped over even when there is no text to draw; otherwise nextLabel would
        // stand still and the outer loop would never end.
        for (; nextLabel < _list.labels.size() && _list.labels[nextLabel].layer == layer; ++nextLabel)
            if (_textReady) label(_list.labels[nextLabel]);
    }
}

// Replays the recorded items that touch the rectangle, in their order. Neighbouring quads are
// collected and drawn in one call; a panel or text in between ends the run. It leaves the scissor
// test off, so the next pass sets its own.
void GlRenderer::DrawCanvas(const PixelRect& rect, bool whole) {
    if (_canvas.empty()) return;
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glActiveTexture(GL_TEXTURE0);
    // Cut to the pass's rectangle, and the strip's layers to the column as well.
    auto scissor = [&](bool column) {
        if (whole && !column) {
            glDisable(GL_SCISSOR_TEST);
            return true;
        }
        const PixelRect cut = column ? rect.Intersection(_column) : rect;
        // Nothing of the item can show here. The caller skips the drawing and GL's scissor stays
        // as it was, which does no harm because each draw asks for its own.
        if (cut.Empty()) return false;
        glEnable(GL_SCISSOR_TEST);
        Scissor(cut);
        return true;
    };
    // The overlay program in use: -1 for none.
    int mode = -1;
    bool quadsColumn = false;
    // Drawing quads may leave another program in use, so mode goes back to -1 and the next panel
    // or text calls UseOverlay again. The list is emptied even if the cut left nothing to draw.
    auto drawQuads = [&] {
        if (_canvasQuads.empty()) return;
        if (scissor(quadsColumn)) _widgets.DrawQuads(_canvasQuads);
        _canvasQuads.clear();
        mode = -1;
    };
    _canvasQuads.clear();
    for (const CanvasItem& item : _canvas) {
        if (!whole && !item.bounds.Intersects(rect)) continue;
        if (item.kind == CanvasItem::Kind::Quad) {
            // One call draws under one scissor rectangle, so quads inside and outside the column
            // cannot share it.
            if (!_canvasQuads.empty() && quadsColumn != item.column) drawQuads();
            quadsColumn = item.column;
            _canvasQuads.push_back(item.quad);
            continue;
        }
        // Quads waiting from earlier items lie beneath this one and must be painted first: quad,
        // quad, text, quad takes three draws. The scissor for this item comes after, since drawing
        // the quads sets its own.
        drawQuads();
        if (!scissor(item.column)) continue;
        const OverlayMode wanted = item.kind == CanvasItem::Kind::Panel ? OverlayMode::Panel : OverlayMode::Text;
        // Neighbours of one kind share the program and its screen size; only colour, rectangle and
        // radius or texture are set per item.
        if (mode != static_cast<int>(wanted)) {
            GlProgram& p = UseOverlay(wanted);
            if (wanted == OverlayMode::Text) glUniform1i(p.Uniform("uTexture"), 0);
            mode = static_cast<int>(wanted);
        }
        glUniform4fv(_overlay->Uniform("uColor"), 1, glm::value_ptr(item.color));
        if (wanted == OverlayMode::Panel)
            glUniform1f(_overlay->Uniform("uRadius"), item.radius);
        else
            glBindTexture(GL_TEXTURE_2D, item.texture);
        DrawRect(item.rect.x, item.rect.y, item.rect.z, item.rect.w);
    }
    drawQuads();
    glDisable(GL_SCISSOR_TEST);
}

// UseOverlay must have run before, as the uniform goes to the program in _overlay. x and y are the
// lower left corner in pixels.
void GlRenderer::DrawRect(float x, float y, float width, float height) {
    glUniform4f(_overlay->Uniform("uRect"), x, y, width, height);
    glBindVertexArray(_quadVao);
    glDrawArrays(GL_TRIANGLES, 0, 6);
}

// Shows the frame and drops the copy kept from an earlier one. If a copy was requested, it is read
// back here and the request ends, so one request keeps one frame.
void GlRenderer::Present() {
    if (!_ready || _target.Width() <= 0) return;
    _target.Present();
    _keptIsLast = false;
    _kept = RgbImage{};
    if (_keepNext) {
        _kept = _target.Read();
        _keptIsLast = true;
        _keepNext = false;
    }
}

// Gives the copy kept at the last Present if there is one, and otherwise reads the target's
// current contents. Before Initialise and after ReleaseGl the image is empty.
RgbImage GlRenderer::ReadLastFrame() {
    if (!_ready) return {};
    if (_keptIsLast) return _kept;
    return _target.Read();
}

}  // namespace quorvale
