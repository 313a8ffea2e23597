#pragma once
// The stage's best clear time and its three-star limit on the result panel ("best 4.030 · ★★★ ≤ 15 s"),
// read from the progress store when the panel first shows. A guest stage shows its own best: the
// day's best for the daily stage, the kept best for one of the player's own stages.
#include "platform/runtime/Behaviour.h"

namespace quorvale {

class Label;

class BestTimeLabel : public Behaviour {
public:
    Label* Text = nullptr;
    int Stage = 0;

    void Update() override;

private:
    void FillForGuest();
    bool _filled = false;
};

}  // namespace quorvale
