#pragma once
// A pad that carries the piece to its linked pad; its beam shows when the piece enters it.
#include "platform/runtime/Behaviour.h"

namespace quorvale {

class ParticleSystem;

class Portal : public Behaviour {
public:
    int Target = 0;
    int PortalId = 0;
    ParticleSystem* BeamUp = nullptr;

    int TargetId() const { return Target; }
    void SetTargetId(int id) { Target = id; }
    int Id() const { return PortalId; }
    void SetId(int id) { PortalId = id; }

    void ShowFx();
};

}  // namespace quorvale
