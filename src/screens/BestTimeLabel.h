#pragma once
// The stage's best clear time and its three-star limit on the result panel ("best 4.030 · ★★★ ≤ 15 s"),
// read from the progress store when the panel first shows.
#include "platform/runtime/Behaviour.h"

namespace quorvale {

class Label;

class BestTimeLabel : public Behaviour {
public:
    Label* Text = nullptr;
    int Stage = 0;

    void Update() override;

private:
    bool _filled = false;
};

}  // namespace quorvale
