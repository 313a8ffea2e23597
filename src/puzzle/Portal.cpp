#include "puzzle/Portal.h"

#include "platform/render/ParticleSystem.h"
#include "platform/runtime/SceneObject.h"

namespace quorvale {

void Portal::ShowFx() {
    if (!BeamUp) return;
    BeamUp->Object().SetActive(true);
    BeamUp->Play();
}

}  // namespace quorvale
