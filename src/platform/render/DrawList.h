#pragma once
// What one frame draws, gathered from the loaded scenes with no graphics API: meshes of active
// objects (opaque ones, then blended ones far to near), the soft shadows of shadow casters,
// particles of playing effects, and the canvas panels and labels.
#include "platform/render/Material.h"
#include "platform/render/MeshKind.h"
#include "platform/render/MeshShape.h"
#include "platform/render/ParticleBurst.h"

#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <vector>

namespace quorvale {

class Engine;
class Label;
class Scene;

struct MeshDraw {
    MeshKind kind = MeshKind::Box;
    glm::mat4 model{1.0f};
    glm::mat3 normalMatrix{1.0f};
    MeshShape shape;
    Material material;
    float depth = 0.0f;  // along the view direction, for ordering blended meshes
    // World radius of the mesh's round part (a rounded box's bevel), which sets its detail.
    float roundRadius = 0.0f;
};

// A soft round shadow lying on the floor plane.
struct ShadowDraw {
    glm::vec3 centre{0.0f};
    float radius = 0.5f;
    float alpha = 0.0f;
};

struct PanelDraw {
    glm::vec2 centre{0.0f};
    glm::vec2 size{0.0f};
    float cornerRadius = 0.0f;
    glm::vec4 color{0.0f};
    int layer = 0;
};

struct LabelDraw {
    const Label* label = nullptr;
    glm::vec2 anchor{0.0f};
    int layer = 0;
};

class DrawList {
public:
    // Shadows fall on the tops of the floor tiles...
    static constexpr float kShadowPlaneY = 0.5f;
    // ...fade out as their caster rises this far above it...
    static constexpr float kShadowFadeHeight = 4.0f;
    // ...and are this dark under a caster resting on the floor.
    static constexpr float kShadowStrength = 0.38f;

    // Gathers the frame. viewForward is the camera's forward axis; towardLight points at the light
    // and sets which way shadows lean.
    void Collect(Engine& engine, const glm::vec3& viewForward, const glm::vec3& towardLight);
    void Clear();

    std::vector<MeshDraw> opaque;
    std::vector<MeshDraw> transparent;
    std::vector<ShadowDraw> shadows;
    std::vector<ParticleBurst::Particle> particles;
    // Some effect was playing, whether or not it had particles to show this frame.
    bool effectsPlaying = false;
    // Both in canvas layer order, lowest first; scene order within a layer.
    std::vector<PanelDraw> panels;
    std::vector<LabelDraw> labels;

private:
    void CollectScene(const Scene& scene, const glm::vec3& viewForward, const glm::vec3& towardLight);
};

}  // namespace quorvale
