/*
 * Records each trigger at the end of a list and restarts the clock that StateTime reads, even when
 * a name repeats.
 */
#include "platform/render/Animator.h"

#include "platform/runtime/Engine.h"

namespace quorvale {

void Animator::SetTrigger(const std::string& name) {
    _triggers.push_back(name);
    _stateStart = Time::time();
}

const std::string& Animator::State() const {
    static const std::string none;
    return _triggers.empty() ? none : _triggers.back();
}

float Animator::StateTime() const { return Time::time() - _stateStart; }

}  // namespace quorvale
