#pragma once
// A coin: collected once when the piece touches it; the last one clears the stage.
#include "platform/runtime/Behaviour.h"

namespace quorvale {

class Coin : public Behaviour {
public:
    SceneObject* Model = nullptr;
    SceneObject* Fx = nullptr;

    void OnContactBegin(const Contact& contact) override;
    // Leaving or reloading the scene stops every tween and timed sequence of the game.
    void OnDestroy() override;
};

}  // namespace quorvale
