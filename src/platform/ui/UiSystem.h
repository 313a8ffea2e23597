#pragma once
// The canvas's layer of the input chain. Each frame it is offered what the dialog and a full-screen
// ad left of the frame's events. While a modal overlay is open (the one opened last is on top) only
// the widgets under it are reachable, its keys go to it, and it takes every event, so nothing
// beneath it acts. Otherwise the panels' buttons and fields are reachable: a press on a button is
// the canvas's, as are the focus keys it uses; the rest goes on to the shortcuts and the board.
#include "platform/input/Input.h"
#include "platform/runtime/Engine.h"
#include "platform/ui/UiRouter.h"
#include "platform/ui/WidgetList.h"

#include <glm/vec2.hpp>

#include <optional>
#include <string>
#include <vector>

namespace quorvale {

class Overlay;

class UiSystem : public EngineSystem, public InputLayer {
public:
    int InputRank() const override { return kCanvasRank; }
    void Route(InputFrame& frame) override;
    bool CoversPlay() const override;
    void OnObjectDestroyed(SceneObject& object) override;

    UiRouter& Router() { return _router; }
    const UiRouter& Router() const { return _router; }
    // The open overlays' names (those that have one), bottom to top, for the state dump.
    std::vector<std::string> OverlayNames() const;
    // Whether a shortcut may press the button now (see UiRouter::CanPress).
    bool CanPress(const Button* button) const { return _router.CanPress(button); }

    // The running engine's system, if it has one.
    static UiSystem* Current();

private:
    // Routes one event to the reachable widgets; true when they used it.
    bool RouteEvent(const InputEvent& event, Overlay* top);
    // Brings the lists of widgets and open overlays up to date: an overlay opened since keeps its
    // place on top (queries within a frame see what opened or closed in it).
    void Refresh() const;

    UiRouter _router;
    mutable WidgetList _widgets;
    mutable std::vector<Overlay*> _open;
    std::optional<int> _finger;
    // A finger or pointer press the canvas took: its moves and release are the canvas's too.
    bool _pointerPressed = false;
};

}  // namespace quorvale
