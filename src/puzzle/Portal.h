#pragma once
// A pad that carries the piece to its linked pad; its beam shows when the piece enters it.
#include "platform/runtime/Behaviour.h"

#include <glm/vec4.hpp>

#include <vector>

namespace quorvale {

class ParticleSystem;
class SceneObject;

class Portal : public Behaviour {
public:
    int Target = 0;
    int PortalId = 0;
    ParticleSystem* BeamUp = nullptr;
    // The pad's glyphs, one per pair of the stage: the pair's glyph shows and the others hide, so
    // pairs differ by shape and not by colour alone. The beam takes the pair's colour.
    std::vector<SceneObject*> Glyphs;
    std::vector<glm::vec4> BeamColors;

    int TargetId() const { return Target; }
    void SetTargetId(int id) { Target = id; }
    int Id() const { return PortalId; }
    void SetId(int id) { PortalId = id; }

    void Start() override;
    void ShowFx();

    // The pair's number on its stage, 0 first: pads are numbered 1, 2 for the first pair, 3, 4 for
    // the next, and so on.
    int PairIndex() const;
};

}  // namespace quorvale
