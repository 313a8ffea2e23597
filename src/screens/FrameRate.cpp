/*
 * Sets the current engine's target to 60 when the component starts.
 */
#include "screens/FrameRate.h"

#include "platform/runtime/Engine.h"

namespace quorvale {

void FrameRate::Start() { Engine::Current()->SetTargetFrameRate(60); }

}  // namespace quorvale
