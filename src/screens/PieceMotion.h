#pragma once
// Gives the piece's body its little life: it bobs while running, squashes on a hit, breathes when
// idle and hops round when it wins, following the latest trigger of the model's animator.
#include "platform/runtime/Behaviour.h"

namespace quorvale {

class Animator;

class PieceMotion : public Behaviour {
public:
    void Awake() override;
    void LateUpdate() override;

private:
    Animator* _animator = nullptr;
    Transform* _body = nullptr;
};

}  // namespace quorvale
