/*
 * Shows which pair a pad belongs to by glyph and beam colour, and plays the beam on request.
 */
#include "puzzle/Portal.h"

#include "platform/render/ParticleSystem.h"
#include "platform/runtime/SceneObject.h"

#include <algorithm>

namespace quorvale {

// Pads 3 and 4, linked to each other, both give (3 - 1) / 2 = 1.
int Portal::PairIndex() const { return std::max(0, (std::min(PortalId, Target) - 1) / 2); }

void Portal::Start() {
    const auto pair = static_cast<std::size_t>(PairIndex());
    // Pairs beyond the last glyph start again from the first.
    for (std::size_t i = 0; i < Glyphs.size(); ++i)
        if (Glyphs[i]) Glyphs[i]->SetActive(i == pair % Glyphs.size());
    if (BeamUp && !BeamColors.empty()) BeamUp->color = BeamColors[pair % BeamColors.size()];
}

void Portal::ShowFx() {
    if (!BeamUp) return;
    BeamUp->Object().SetActive(true);
    BeamUp->Play();
}

}  // namespace quorvale
