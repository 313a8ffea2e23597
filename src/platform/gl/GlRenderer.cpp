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
#include <limits>
#include <cstdlib>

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

constexpr int kSpriteFloats = 9;  // position 3, corner 2, colour 4

// The sky's grid: columns split evenly, rows split evenly below and above the glow's peak.
constexpr int kSkyColumns = 8;
constexpr int kSkyRowsBelow = 5, kSkyRowsAbove = 3;
constexpr float kSkyPeak = 0.62f;

std::vector<float> SkyGrid() {
    std::vector<float> ys;
    for (int row = 0; row <= kSkyRowsBelow; ++row) ys.push_back(kSkyPeak * static_cast<float>(row) / kSkyRowsBelow);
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

void PushSprite(std::vector<float>& out, const glm::vec3& centre, const glm::vec3& axisA, const glm::vec3& axisB,
                const glm::vec4& color) {
    const float corners[6][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
    for (const auto& c : corners) {
        const glm::vec3 p = centre + axisA * c[0] + axisB * c[1];
        out.insert(out.end(), {p.x, p.y, p.z, c[0], c[1], color.r, color.g, color.b, color.a});
    }
}

}  // namespace

GlRenderer::GlRenderer(GlRendererOptions options)
    : _options(std::move(options)), _towardLight(glm::normalize(glm::vec3(-0.4f, 1.0f, 0.5f))) {}

GlRenderer::~GlRenderer() {
    if (ScreenCapture::Current() == this) ScreenCapture::SetCurrent(nullptr);
    ReleaseGl();
}

void GlRenderer::ReleaseGl() {
    if (_instanceUbo) glDeleteBuffers(1, &_instanceUbo);
    if (_spriteVbo) glDeleteBuffers(1, &_spriteVbo);
    if (_spriteVao) glDeleteVertexArrays(1, &_spriteVao);
    if (_quadVbo) glDeleteBuffers(1, &_quadVbo);
    if (_quadVao) glDeleteVertexArrays(1, &_quadVao);
    if (_skyVbo) glDeleteBuffers(1, &_skyVbo);
    if (_skyVao) glDeleteVertexArrays(1, &_skyVao);
    _instanceUbo = _spriteVbo = _spriteVao = _quadVbo = _quadVao = _skyVbo = _skyVao = 0;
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
    _ready = false;
}

bool GlRenderer::IsSoftwareRenderer(const std::string& name) {
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const char* soft : {"llvmpipe", "softpipe", "swrast", "swiftshader", "software rasterizer"})
        if (lower.find(soft) != std::string::npos) return true;
    return false;
}

bool GlRenderer::BuildOverlayPrograms(std::string& error) {
    for (std::size_t mode = 0; mode < _overlayPrograms.size(); ++mode) {
        const std::string fragment =
            "#define MODE " + std::to_string(mode) + "\n" + kOverlayFragment;
        if (!_overlayPrograms[mode].Build(kOverlayVertex, fragment.c_str(), error)) return false;
    }
    return true;
}

GlProgram& GlRenderer::UseOverlay(OverlayMode mode) {
    GlProgram& p = _overlayPrograms[static_cast<std::size_t>(mode)];
    p.Use();
    glUniform2f(p.Uniform("uScreen"), static_cast<float>(_width), static_cast<float>(_height));
    _overlay = &p;
    return p;
}

bool GlRenderer::Initialise(std::string& error) {
    const auto* rendererName = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (const char* forced = std::getenv("QUORVALE_SAMPLES"); forced && *forced) {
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
    if (depthBits < 16) _options.offscreen = true;
    GLint blockBytes = 0, alignment = 0;
    glGetIntegerv(GL_MAX_UNIFORM_BLOCK_SIZE, &blockBytes);
    glGetIntegerv(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, &alignment);
    if (alignment > static_cast<GLint>(sizeof(GlMeshInstance))) {
        error = "uniform buffers need offsets aligned to " + std::to_string(alignment) + " bytes";
        return false;
    }
    _instancesPerBlock = std::clamp<std::size_t>(static_cast<std::size_t>(blockBytes) / sizeof(GlMeshInstance), 1, 256);
    const std::string header =
        "#define MAX_INSTANCES " + std::to_string(_instancesPerBlock) + "\n" + kInstanceBlock;
    const std::string meshVertex = header + kMeshVertex, meshFragment = header + kMeshFragment;
    if (!_meshProgram.Build(meshVertex.c_str(), meshFragment.c_str(), error) ||
        !_spriteProgram.Build(kSpriteVertex, kSpriteFragment, error) ||
        !_skyProgram.Build(kSkyVertex, kSkyFragment, error) ||
        !BuildOverlayPrograms(error))
        return false;
    for (std::size_t kind = 0; kind < _meshes.size(); ++kind)
        for (std::size_t detail = 0; detail < _meshes[kind].size(); ++detail) {
            _meshes[kind][detail] = std::make_unique<GlMesh>();
            _meshes[kind][detail]->Upload(MeshBuilder::Build(static_cast<MeshKind>(kind), static_cast<int>(detail)));
        }

    glUniformBlockBinding(_meshProgram.Id(), glGetUniformBlockIndex(_meshProgram.Id(), "Instances"), kInstanceBinding);
    glGenBuffers(1, &_instanceUbo);
    glGenVertexArrays(1, &_spriteVao);
    glGenBuffers(1, &_spriteVbo);
    glBindVertexArray(_spriteVao);
    glBindBuffer(GL_ARRAY_BUFFER, _spriteVbo);
    const auto stride = static_cast<GLsizei>(kSpriteFloats * sizeof(float));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(5 * sizeof(float)));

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
    glBindVertexArray(0);

    std::string textError;
    // Opened once: the fonts stay open when the renderer starts again in a new context.
    if (!_textReady) _textReady = _text.Open(_options.fontFamily, textError);
    std::string widgetError;
    const auto sprites = _options.spriteFolder.empty() ? AssetLoader::Root() / "ui" : _options.spriteFolder;
    _widgets.SetCacheFolder(_options.cacheFolder);
    _widgetsReady = _widgets.Initialise(sprites, widgetError);
    if (!_widgetsReady) Log::Error("UI widgets will not be drawn: {}", widgetError);
    if (!_textReady) Log::Error("Labels will not be drawn: {}", textError);
    if (glGetError() != GL_NO_ERROR) {
        error = "the GL context refused the renderer's resources";
        return false;
    }
    _ready = true;
    ScreenCapture::SetCurrent(this);
    return true;
}

void GlRenderer::EndFrame() {
    if (!_ready || (_holding && !_keepNext)) return;
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    if (window) SDL_GL_GetDrawableSize(window, &_width, &_height);
    if (_width <= 0 || _height <= 0 || !_target.Resize(_width, _height, _options.samples, _options.offscreen)) return;
    _target.BindForDrawing();
    _stats = {};

    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    // The sky covers the whole frame at the far plane, so it stands in for clearing the colour
    // and the depth: one pass over the frame instead of two.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_ALWAYS);
    glDepthMask(GL_TRUE);
    DrawSky();
    glDisable(GL_DEPTH_TEST);

    Camera* camera = Camera::main();
    Engine* engine = Engine::Current();
    if (camera && engine) {
        const Transform& eye = camera->GetTransform();
        const glm::vec3 forward = eye.Forward();
        _list.Collect(*engine, forward, _towardLight);
        const glm::mat4 view = camera->ViewMatrix();
        const glm::mat4 viewProjection = camera->ProjectionMatrix() * view;
        // A perspective camera is judged at ten units away; the game's camera is orthographic.
        const float areaHeight = camera->viewArea.w > 1e-3f ? camera->viewArea.w : 1.0f;
        const float halfHeight = camera->orthographic ? camera->orthographicSize / areaHeight
                                                      : 10.0f * std::tan(glm::radians(camera->fieldOfView) * 0.5f);
        _pixelsPerUnit = static_cast<float>(_height) / (2.0f * std::max(halfHeight, 1e-3f));
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_CULL_FACE);
        // Meshes wind counter-clockwise outside; a view that mirrors the world (the camera's does,
        // the world being left-handed) turns that clockwise on screen.
        glFrontFace(glm::determinant(glm::mat3(view)) < 0.0f ? GL_CW : GL_CCW);
        glDepthMask(GL_TRUE);
        PrepareInstances();
        DrawBatches(_opaqueBatches, viewProjection, forward);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        DrawSprites(viewProjection, eye.Right(), eye.Up(), forward);
        glDepthMask(GL_TRUE);
        glDisable(GL_CULL_FACE);
        glDisable(GL_DEPTH_TEST);
    } else {
        _list.Clear();
        if (engine) _list.Collect(*engine, glm::vec3(0.0f, 0.0f, -1.0f), _towardLight);
    }
    DrawCanvas();
    if (_textReady) _text.EndFrame();
    glBindVertexArray(0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void GlRenderer::DrawSky() {
    _skyProgram.Use();
    glUniform3fv(_skyProgram.Uniform("uTop"), 1, glm::value_ptr(_skyTop));
    glUniform3fv(_skyProgram.Uniform("uBottom"), 1, glm::value_ptr(_skyBottom));
    glBindVertexArray(_skyVao);
    glDrawArrays(GL_TRIANGLES, 0, _skyVertices);
}

void GlRenderer::PrepareInstances() {
    _instances.clear();
    _opaqueBatches.clear();
    _transparentBatches.clear();
    auto append = [this](std::vector<Batch>& batches, int key, const MeshDraw& draw) {
        if (!batches.empty() && batches.back().key == key)
            ++batches.back().count;
        else
            batches.push_back({key, _instances.size(), 1});
        GlMeshInstance instance;
        instance.model = draw.model;
        for (int column = 0; column < 3; ++column) instance.normalMatrix[column] = glm::vec4(draw.normalMatrix[column], 0.0f);
        instance.size = glm::vec4(draw.shape.size, 0.0f);
        instance.bevel = glm::vec4(draw.shape.bevel, 0.0f);
        instance.normalScale = glm::vec4(draw.shape.normalScale, 1.0f);
        instance.color = draw.material.color;
        instance.emission = glm::vec4(draw.material.emission,
                                      draw.material.unlit ? -1.0f : std::max(draw.material.shininess, 1.0f));
        _instances.push_back(instance);
    };
    // Opaque meshes in any order the depth test allows: grouped by mesh, one draw a group.
    _sorted.clear();
    for (const MeshDraw& draw : _list.opaque) _sorted.emplace_back(BatchKey(draw), &draw);
    std::stable_sort(_sorted.begin(), _sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [key, draw] : _sorted) append(_opaqueBatches, key, *draw);
    // Blended meshes keep their far-to-near order; only neighbours of one mesh share a draw.
    for (const MeshDraw& draw : _list.transparent) append(_transparentBatches, BatchKey(draw), draw);
    _stats.meshes = static_cast<int>(_instances.size());
    if (_instances.empty()) return;
    glBindBuffer(GL_UNIFORM_BUFFER, _instanceUbo);
    const std::size_t bytes = _instances.size() * sizeof(GlMeshInstance);
    // Every draw binds a whole block (GL leaves a smaller range undefined, WebGL refuses it), so
    // the buffer reaches one block past the last instance.
    const std::size_t needed = bytes + _instancesPerBlock * sizeof(GlMeshInstance);
    if (needed > _instanceCapacity) {
        _instanceCapacity = std::max(needed, _instanceCapacity * 2);
        glBufferData(GL_UNIFORM_BUFFER, static_cast<GLsizeiptr>(_instanceCapacity), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_UNIFORM_BUFFER, 0, static_cast<GLsizeiptr>(bytes), _instances.data());
}

void GlRenderer::DrawBatches(const std::vector<Batch>& batches, const glm::mat4& viewProjection,
                             const glm::vec3& viewForward) {
    if (batches.empty()) return;
    GlProgram& p = _meshProgram;
    p.Use();
    glUniformMatrix4fv(p.Uniform("uViewProjection"), 1, GL_FALSE, glm::value_ptr(viewProjection));
    glUniform3fv(p.Uniform("uTowardLight"), 1, glm::value_ptr(_towardLight));
    const glm::vec3 towardViewer = -viewForward;
    glUniform3fv(p.Uniform("uTowardViewer"), 1, glm::value_ptr(towardViewer));
    const glm::vec3 halfway = glm::normalize(_towardLight + towardViewer);
    glUniform3fv(p.Uniform("uHalfway"), 1, glm::value_ptr(halfway));
    for (const Batch& batch : batches) {
        const auto kind = static_cast<std::size_t>(batch.key / MeshBuilder::kDetailLevels);
        const auto detail = static_cast<std::size_t>(batch.key % MeshBuilder::kDetailLevels);
        // A batch larger than one uniform block goes in several draws.
        for (std::size_t done = 0; done < batch.count; done += _instancesPerBlock) {
            const std::size_t count = std::min(_instancesPerBlock, batch.count - done);
            glBindBufferRange(GL_UNIFORM_BUFFER, kInstanceBinding, _instanceUbo,
                              static_cast<GLintptr>((batch.first + done) * sizeof(GlMeshInstance)),
                              static_cast<GLsizeiptr>(_instancesPerBlock * sizeof(GlMeshInstance)));
            _meshes[kind][detail]->DrawInstances(count);
        }
    }
}

int GlRenderer::BatchKey(const MeshDraw& draw) const {
    return static_cast<int>(draw.kind) * MeshBuilder::kDetailLevels + Detail(draw);
}

int GlRenderer::Detail(const MeshDraw& draw) const {
    return MeshBuilder::DetailFor(draw.kind, draw.roundRadius * _pixelsPerUnit);
}

void GlRenderer::DrawSprites(const glm::mat4& viewProjection, const glm::vec3& cameraRight, const glm::vec3& cameraUp,
                             const glm::vec3& viewForward) {
    // Shadows lie on the floor; blended meshes go over them; particles glow over everything.
    _spriteVertices.clear();
    const glm::vec4 shade{0.12f, 0.10f, 0.22f, 0.0f};
    for (const ShadowDraw& shadow : _list.shadows)
        PushSprite(_spriteVertices, shadow.centre, glm::vec3(shadow.radius, 0.0f, 0.0f),
                   glm::vec3(0.0f, 0.0f, -shadow.radius), glm::vec4(glm::vec3(shade), shadow.alpha));
    const std::size_t shadowVertices = _spriteVertices.size() / kSpriteFloats;
    for (const auto& particle : _list.particles)
        PushSprite(_spriteVertices, particle.position, cameraRight * particle.size, cameraUp * particle.size,
                   particle.color);
    const std::size_t totalVertices = _spriteVertices.size() / kSpriteFloats;
    _stats.shadows = static_cast<int>(_list.shadows.size());
    _stats.particles = static_cast<int>(_list.particles.size());

    if (totalVertices > 0) {
        glBindBuffer(GL_ARRAY_BUFFER, _spriteVbo);
        const std::size_t bytes = _spriteVertices.size() * sizeof(float);
        if (bytes > _spriteCapacity) {
            _spriteCapacity = std::max(bytes, _spriteCapacity * 2);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_spriteCapacity), nullptr, GL_STREAM_DRAW);
        }
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), _spriteVertices.data());
    }
    auto drawSprites = [&](std::size_t first, std::size_t count, bool glow) {
        if (count == 0) return;
        _spriteProgram.Use();
        glUniformMatrix4fv(_spriteProgram.Uniform("uViewProjection"), 1, GL_FALSE, glm::value_ptr(viewProjection));
        glUniform1i(_spriteProgram.Uniform("uGlow"), glow ? 1 : 0);
        glBindVertexArray(_spriteVao);
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(first), static_cast<GLsizei>(count));
    };
    glDisable(GL_CULL_FACE);
    drawSprites(0, shadowVertices, false);
    glEnable(GL_CULL_FACE);
    DrawBatches(_transparentBatches, viewProjection, viewForward);
    glDisable(GL_CULL_FACE);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    drawSprites(shadowVertices, totalVertices - shadowVertices, true);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void GlRenderer::DrawCanvas() {
    _widgets.ResetTexts();
    _shownWidgets.clear();
    if (Engine* engine = Engine::Current(); engine && _widgetsReady) {
        _widgetList.Collect(*engine);
        _shownWidgets = _widgetList.shown;
    }
    if (_list.panels.empty() && _list.labels.empty() && _shownWidgets.empty()) return;
    const CanvasLayout layout(static_cast<float>(_width), static_cast<float>(_height));
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glActiveTexture(GL_TEXTURE0);
    _stats.panels = static_cast<int>(_list.panels.size());

    auto drawPanel = [&](const PanelDraw& panel) {
        const glm::vec2 size = panel.size * layout.Scale();
        const glm::vec2 corner = layout.ToScreen(panel.centre) - size * 0.5f;
        GlProgram& p = *_overlay;
        glUniform4fv(p.Uniform("uColor"), 1, glm::value_ptr(panel.color));
        glUniform1f(p.Uniform("uRadius"), std::min(panel.cornerRadius * layout.Scale(), std::min(size.x, size.y) * 0.5f));
        DrawRect(corner.x, corner.y, size.x, size.y);
    };
    auto drawLabel = [&](const LabelDraw& draw) {
        const Label& label = *draw.label;
        if (label.box.x > 0.0f && label.box.y > 0.0f && _widgetsReady) {
            _widgets.DrawFitted(label, draw.anchor);
            glUniform1i(UseOverlay(OverlayMode::Text).Uniform("uTexture"), 0);
            ++_stats.labels;
            return;
        }
        const int pixelSize = static_cast<int>(std::lround(label.size * layout.Scale()));
        if (!label.text.empty() && draw.anchor.x >= 0.0f && draw.anchor.x <= CanvasLayout::kWidth)
            _widgets.Texts().Note(label.text, label.size * layout.Scale());
        const int wrap = static_cast<int>(std::lround(label.wrapWidth * layout.Scale()));
        const TextTexture* text = _text.Get(label.text, pixelSize, label.bold, wrap, label.alignment);
        if (!text) return;
        const glm::vec2 anchor = layout.ToScreen(draw.anchor);
        const float width = static_cast<float>(text->width), height = static_cast<float>(text->height);
        float x = anchor.x;
        if (label.alignment == TextAlignment::Centre) x -= width * 0.5f;
        if (label.alignment == TextAlignment::Right) x -= width;
        // Whole pixels keep glyph edges crisp.
        x = std::round(x);
        const float y = std::round(anchor.y - height * 0.5f);
        glBindTexture(GL_TEXTURE_2D, text->texture);
        glUniform4fv(_overlay->Uniform("uColor"), 1, glm::value_ptr(label.color));
        DrawRect(x, y, width, height);
        ++_stats.labels;
    };

    // The strip's layers are cut to the column, whole pixels inward.
    const glm::vec2 columnLow = layout.ToScreen({0.0f, 0.0f});
    const glm::vec2 columnHigh = layout.ToScreen({CanvasLayout::kWidth, CanvasLayout::kHeight});
    const int columnX = static_cast<int>(std::ceil(columnLow.x)), columnY = static_cast<int>(std::ceil(columnLow.y));
    glScissor(columnX, columnY, std::max(0, static_cast<int>(std::floor(columnHigh.x)) - columnX),
              std::max(0, static_cast<int>(std::floor(columnHigh.y)) - columnY));

    // Layer by layer, lowest first: a layer's panels, its widgets, then its labels over them.
    std::size_t nextPanel = 0, nextLabel = 0, nextWidget = 0;
    while (nextPanel < _list.panels.size() || nextLabel < _list.labels.size() || nextWidget < _shownWidgets.size()) {
        int layer = std::numeric_limits<int>::max();
        if (nextPanel < _list.panels.size()) layer = _list.panels[nextPanel].layer;
        if (nextLabel < _list.labels.size()) layer = std::min(layer, _list.labels[nextLabel].layer);
        if (nextWidget < _shownWidgets.size()) layer = std::min(layer, _shownWidgets[nextWidget]->layer);
        if (layer < CanvasLayout::kColumnLayers)
            glEnable(GL_SCISSOR_TEST);
        else
            glDisable(GL_SCISSOR_TEST);
        if (nextPanel < _list.panels.size() && _list.panels[nextPanel].layer == layer) UseOverlay(OverlayMode::Panel);
        for (; nextPanel < _list.panels.size() && _list.panels[nextPanel].layer == layer; ++nextPanel)
            drawPanel(_list.panels[nextPanel]);
        if (nextWidget < _shownWidgets.size() && _shownWidgets[nextWidget]->layer == layer) {
            _widgets.Begin(layout, _width, _height, _textReady ? &_text : nullptr);
            for (; nextWidget < _shownWidgets.size() && _shownWidgets[nextWidget]->layer == layer; ++nextWidget)
                _widgets.Draw(*_shownWidgets[nextWidget]);
            _stats.widgets += _widgets.Drawn();
            _widgets.End();
        }
        if (_textReady && nextLabel < _list.labels.size() && _list.labels[nextLabel].layer == layer)
            glUniform1i(UseOverlay(OverlayMode::Text).Uniform("uTexture"), 0);
        for (; nextLabel < _list.labels.size() && _list.labels[nextLabel].layer == layer; ++nextLabel)
            if (_textReady) drawLabel(_list.labels[nextLabel]);
    }
    glDisable(GL_SCISSOR_TEST);
}

void GlRenderer::DrawRect(float x, float y, float width, float height) {
    glUniform4f(_overlay->Uniform("uRect"), x, y, width, height);
    glBindVertexArray(_quadVao);
    glDrawArrays(GL_TRIANGLES, 0, 6);
}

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

RgbImage GlRenderer::ReadLastFrame() {
    if (!_ready) return {};
    if (_keptIsLast) return _kept;
    return _target.Read();
}

}  // namespace quorvale
