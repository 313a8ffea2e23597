#pragma once
// The desktop's alert dialog, drawn in the game: a dimmed canvas, a card with the title, the
// wrapped message and one button per caption (positive, negative, neutral, left to right), on
// objects of the persistent scene so a scene load leaves it up. Alerts queue and show one at a time.
//
// The card and its buttons are toolkit widgets: buttons show hover, press and keyboard focus, and
// captions too long for their button wrap or shrink to fit it.
//
// While a dialog is up it takes the player's input before the game does: it is the top layer of the
// input chain, and what it takes reaches nothing beneath it, so a click or key meant for the
// dialog is not also a move or a back press, and the pointer's moves hover the dialog's buttons only. A button is clicked by pressing and releasing on it
// (pointer or finger); Tab and the arrow keys move the focus among the buttons, Return or Space
// picks the focused one, and Return with no focus picks the positive button. Escape dismisses the
// dialog: it closes and nothing is answered, so the back key can never choose an action. An answer
// goes to the alert's handler through the main-thread queue.
#include "platform/input/Input.h"
#include "platform/native/AlertPresenter.h"
#include "platform/runtime/Engine.h"
#include "platform/ui/UiRouter.h"

#include <glm/vec2.hpp>

#include <deque>
#include <optional>
#include <vector>

namespace quorvale {

class Button;

class AlertDialog : public AlertPresenter, public EngineSystem, public InputLayer {
public:
    // Canvas layer of the dialog, above the game's own panels and labels.
    static constexpr int kLayer = 100;

    explicit AlertDialog(Engine& engine);

    void Present(AlertRequest request) override;
    // True when the event is the dialog's: nothing beneath it may then see it.
    bool Take(const InputEvent& event);
    int InputRank() const override { return kDialogRank; }
    void Route(InputFrame& frame) override;
    bool CoversPlay() const override { return IsShowing(); }

    bool IsShowing() const { return !_alerts.empty(); }
    // Alerts waiting behind the one on screen.
    int QueuedCount() const { return _alerts.empty() ? 0 : static_cast<int>(_alerts.size()) - 1; }

    // Handles the events taken since the last frame; at most one answer per frame.
    void BeginFrame() override;
    void OnObjectDestroyed(SceneObject& object) override;

    // The dialog's buttons, left to right (for tests and scripted clicks).
    const std::vector<Button*>& Buttons() const { return _buttons; }

private:
    void Build();
    // Closes the dialog on screen; with a code, its handler then receives it.
    void Close(std::optional<AlertButton> code);
    glm::vec2 ToCanvas(const glm::vec2& screen) const;

    Engine& _engine;
    std::deque<AlertRequest> _alerts;
    std::vector<InputEvent> _taken;
    SceneObject* _root = nullptr;
    std::vector<Button*> _buttons;
    UiRouter _router;
    // The finger that holds a press on the dialog, if a finger does.
    std::optional<int> _finger;
    bool _closed = false;
    // Whether the pointer button went down on the dialog, so its release is the dialog's too.
    bool _ownsPointer = false;
    // Fingers that went down on the dialog.
    std::vector<int> _fingers;
};

}  // namespace quorvale
