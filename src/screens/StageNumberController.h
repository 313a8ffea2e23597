#pragma once
// The current stage number in digit pictures: a two-digit display (stages below 10 show a leading
// 0) and a three-digit one for stages above 99. Every holder and picture starts inactive; the
// display switches on the ones it needs when it first becomes active.
#include "platform/runtime/Behaviour.h"

#include <vector>

namespace quorvale {

class SceneObject;

class StageNumberController : public Behaviour {
public:
    SceneObject* Digit2 = nullptr;
    SceneObject* Digit3 = nullptr;
    // Digit pictures 0 to 9 (index = digit): D1, D2 the places of the two-digit display, D3, D4,
    // D5 those of the three-digit one.
    std::vector<SceneObject*> D1, D2, D3, D4, D5;

    void Start() override;

    int Stage() const { return _stage; }

private:
    int _stage = 0;
};

}  // namespace quorvale
