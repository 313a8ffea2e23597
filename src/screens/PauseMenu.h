#pragma once
// The pause overlay of a stage in play: Resume, Reset, Help and Home over the dimmed board. Escape
// in play opens it; Escape or Resume closes it. It is a modal overlay, so the board sees nothing
// while it is up and the stage clock waits.
#include "platform/runtime/Behaviour.h"

namespace quorvale {

class SceneObject;

class PauseMenu : public Behaviour {
public:
    // The overlay, inactive while play goes on.
    SceneObject* Panel = nullptr;

    void Open();
    void Close();
    bool IsOpen() const;
};

}  // namespace quorvale
