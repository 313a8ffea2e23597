#pragma once
// The game's canvas input: at the start of every frame, after Input has taken the frame's events,
// it hands the frame's pointer, touches, keys and typed text to a UiRouter over the live buttons and
// fields of the loaded scenes, so clicks reach their listeners before the behaviours update.
#include "platform/runtime/Engine.h"
#include "platform/ui/UiRouter.h"
#include "platform/ui/WidgetList.h"

#include <glm/vec2.hpp>

#include <optional>
#include <vector>

namespace quorvale {

class UiSystem : public EngineSystem {
public:
    // Whether the arrow keys move the focus. Off while the board takes arrows as moves.
    bool arrowKeys = false;

    void BeginFrame() override;

    UiRouter& Router() { return _router; }
    // Keys the canvas used this frame: the game should not also act on them.
    bool UsedKey(KeyCode key) const;
    // A text field has the keyboard: letters typed are text, not the game's shortcuts.
    bool IsTyping() const { return _router.FocusedField() != nullptr; }

    // The running engine's system, if it has one.
    static UiSystem* Current();

private:
    UiRouter _router;
    WidgetList _widgets;
    std::optional<glm::vec2> _pointer;
    std::optional<int> _finger;
    std::vector<KeyCode> _used;
};

}  // namespace quorvale
