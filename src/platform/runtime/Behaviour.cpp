/*
 * Passes enabling and routines on to the current engine. Without one, the enabled flag still
 * changes but a routine is dropped. Routines are started and stopped under the object's Life(),
 * not under the behaviour itself.
 */
#include "platform/runtime/Behaviour.h"

#include "platform/runtime/Engine.h"

namespace quorvale {

void Behaviour::SetEnabled(bool enabled) {
    if (enabled == _enabled) return;
    _enabled = enabled;
    // The flag is already updated here, so the engine sees the new state.
    if (Engine* engine = Engine::Current()) engine->OnEnabledChanged(*this);
}

bool Behaviour::IsActiveAndEnabled() const {
    return _enabled && !IsDestroyed() && !Object().IsDestroyed() && Object().ActiveInHierarchy();
}

void Behaviour::StartRoutine(Routine routine) {
    if (Engine* engine = Engine::Current()) engine->Routines().Start(std::move(routine), Object().Life());
}

void Behaviour::StopAllRoutines() {
    if (Engine* engine = Engine::Current()) engine->Routines().StopOwnedBy(Object().Life());
}

}  // namespace quorvale
