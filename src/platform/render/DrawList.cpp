/*
 * Turns the components of two scenes into flat lists to draw. Collect empties the lists, walks the
 * persistent scene and then the active one, and sorts the lists whose order matters. CollectScene
 * tells components apart by type and skips what would not show; a mesh that casts also passes
 * through AddShadow. Label entries point into the scene, so the lists must not outlive those
 * components.
 */
#include "platform/render/DrawList.h"

#include "platform/render/Label.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Panel.h"
#include "platform/render/ParticleSystem.h"
#include "platform/runtime/Engine.h"

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/matrix.hpp>

#include <algorithm>
#include <cmath>

namespace quorvale {

namespace {

// Below this the object is squashed flat or scaled to nothing: there is nothing to draw.
constexpr float kMinimumDeterminant = 1e-9f;
// How far a shadow may lean away from under its caster, in world units.
constexpr float kMaximumLean = 1.5f;

// The longest transformed axis sets the scale. A cylinder of size 2 by 1 across, at scale 3, gives
// 0.5 * 2 * 3 = 3.
float RoundRadius(const MeshDraw& draw, const glm::mat3& linear) {
    const float scale = std::max({glm::length(linear[0]), glm::length(linear[1]), glm::length(linear[2])});
    const glm::vec3& size = draw.shape.size;
    switch (draw.kind) {
        case MeshKind::RoundedBox: return draw.shape.bevel.x * scale;
        case MeshKind::Sphere: return 0.5f * std::max({size.x, size.y, size.z}) * scale;
        default: return 0.5f * std::max(size.x, size.z) * scale;
    }
}

void AddShadow(const MeshDraw& draw, const glm::vec3& towardLight, std::vector<ShadowDraw>& shadows) {
    // The caster's world box: its axes scaled by size, summed on each world axis.
    const glm::mat4 box = glm::scale(draw.model, draw.shape.size);
    // A unit cube turned 45° about y gets a half width of 0.5 * (0.707 + 0.707) = 0.707.
    const glm::vec3 half = 0.5f * (glm::abs(glm::vec3(box[0])) + glm::abs(glm::vec3(box[1])) + glm::abs(glm::vec3(box[2])));
    const glm::vec3 centre(box[3]);
    const float height = centre.y - half.y - DrawList::kShadowPlaneY;
    // A caster sunk by 0.05 or less still counts as resting, and the clamp below gives it full
    // strength.
    if (height < -0.05f) return;  // under the floor: falling away, or rising in
    // An opaque caster 1 unit up has fade 0.75 and alpha 0.38 * 0.75 = 0.285.
    const float fade = 1.0f - std::clamp(height / DrawList::kShadowFadeHeight, 0.0f, 1.0f);
    const float alpha = DrawList::kShadowStrength * fade * std::min(draw.material.color.a, 1.0f);
    if (alpha <= 0.005f) return;
    glm::vec2 lean(0.0f);
    // With the light level or below, the division would blow up or flip the lean, so the shadow
    // stays underneath. Light toward (1, 2, 0) and a centre 1 above the plane lean it by -0.5 on
    // x.
    if (towardLight.y > 1e-3f)
        lean = -glm::vec2(towardLight.x, towardLight.z) / towardLight.y * (centre.y - DrawList::kShadowPlaneY);
    if (const float length = glm::length(lean); length > kMaximumLean) lean *= kMaximumLean / length;
    ShadowDraw shadow;
    shadow.centre = {centre.x + lean.x, DrawList::kShadowPlaneY + 0.01f, centre.z + lean.y};
    // Widens from 1.15 to 1.5 times the larger half width as the shadow fades out.
    shadow.radius = std::max(half.x, half.z) * (1.15f + 0.35f * (1.0f - fade));
    shadow.alpha = alpha;
    shadows.push_back(shadow);
}

}  // namespace

void DrawList::Clear() {
    opaque.clear();
    transparent.clear();
    shadows.clear();
    particles.clear();
    // CollectScene only ever sets this to true, so it has to be reset here.
    effectsPlaying = false;
    panels.clear();
    labels.clear();
}

void DrawList::Collect(Engine& engine, const glm::vec3& viewForward, const glm::vec3& towardLight) {
    Clear();
    CollectScene(engine.PersistentScene(), viewForward, towardLight);
    CollectScene(engine.ActiveScene(), viewForward, towardLight);
    // Blended meshes far to near, so nearer ones blend over farther ones.
    std::stable_sort(transparent.begin(), transparent.end(),
                     [](const MeshDraw& a, const MeshDraw& b) { return a.depth > b.depth; });
    // A stable sort leaves equal layers as collected, the persistent scene's before the active
    // one's.
    std::stable_sort(panels.begin(), panels.end(),
                     [](const PanelDraw& a, const PanelDraw& b) { return a.layer < b.layer; });
    std::stable_sort(labels.begin(), labels.end(),
                     [](const LabelDraw& a, const LabelDraw& b) { return a.layer < b.layer; });
}

void DrawList::CollectScene(const Scene& scene, const glm::vec3& viewForward, const glm::vec3& towardLight) {
    for (const auto& owned : scene.Objects()) {
        const SceneObject& object = *owned;
        if (object.IsDestroyed() || object.Components().empty() || !object.ActiveInHierarchy()) continue;
        for (const auto& component : object.Components()) {
            if (component->IsDestroyed()) continue;
            if (const auto* renderer = dynamic_cast<const MeshRenderer*>(component.get())) {
                if (!renderer->visible || renderer->material.color.a <= 0.0f) continue;
                MeshDraw draw;
                draw.kind = renderer->mesh;
                draw.model = renderer->ModelMatrix();
                const glm::mat3 linear(draw.model);
                // Must come before the inverse below, which divides by the determinant. The
                // absolute value lets mirrored objects through.
                if (std::abs(glm::determinant(linear)) < kMinimumDeterminant) continue;
                // The inverse transpose keeps normals perpendicular to the surface under uneven
                // scaling.
                draw.normalMatrix = glm::transpose(glm::inverse(linear));
                draw.shape = MeshShape::For(renderer->mesh, renderer->size, renderer->bevel);
                draw.material = renderer->material;
                // Leaves out the camera position, which would shift every depth equally and not
                // change the order.
                draw.depth = glm::dot(glm::vec3(draw.model[3]), viewForward);
                // Reads kind and shape, so both must be set first; AddShadow needs the model and
                // material too.
                draw.roundRadius = RoundRadius(draw, linear);
                if (renderer->castsShadow) AddShadow(draw, towardLight, shadows);
                (draw.material.IsTransparent() ? transparent : opaque).push_back(draw);
            } else if (const auto* effect = dynamic_cast<const ParticleSystem*>(component.get())) {
                if (!effect->IsEnabled() || !effect->IsPlaying()) continue;
                effectsPlaying = true;
                ParticleBurst::Evaluate(*effect, object.GetTransform().Position(), ParticleBurst::Seed(*effect),
                                        effect->Elapsed(), particles);
            } else if (const auto* label = dynamic_cast<const Label*>(component.get())) {
                if (label->text.empty() || label->color.a <= 0.0f || label->size <= 0.0f) continue;
                labels.push_back({label, label->CanvasAnchor(), label->layer});
            } else if (const auto* panel = dynamic_cast<const Panel*>(component.get())) {
                if (panel->color.a <= 0.0f || panel->size.x <= 0.0f || panel->size.y <= 0.0f) continue;
                panels.push_back({panel->CanvasCentre(), panel->size, panel->cornerRadius, panel->color, panel->layer});
            }
        }
    }
}

}  // namespace quorvale
