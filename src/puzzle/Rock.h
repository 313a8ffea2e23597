#pragma once
// The falling block of a pushed rock: hidden once it reaches the destroy zone below the board.
#include "platform/runtime/Behaviour.h"

namespace quorvale {

class Rock : public Behaviour {
public:
    void OnContactBegin(const Contact& contact) override;
};

}  // namespace quorvale
