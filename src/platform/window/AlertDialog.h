#pragma once
// The desktop's alert dialog, drawn in the game: a dimmed canvas, a card with the title, the
// wrapped message and one button per caption (positive, negative, neutral, left to right), on
// objects of the persistent scene so a scene load leaves it up. Alerts queue and show one at a time.
//
// While a dialog is up it takes the player's input before the game does: the window's run offers
// every event to Take first, and what it takes never reaches Input, so a click or key meant for the
// dialog is not also a move or a back press. A button is clicked by pressing and releasing on it
// (pointer or finger); Return picks the positive button, Escape the negative one, or dismisses as
// neutral when there is none. The answer goes to the alert's handler through the main-thread queue.
#include "platform/input/Input.h"
#include "platform/native/AlertPresenter.h"
#include "platform/runtime/Engine.h"

#include <glm/vec2.hpp>

#include <deque>
#include <optional>
#include <vector>

namespace quorvale {

class Panel;

class AlertDialog : public AlertPresenter, public EngineSystem {
public:
    // Canvas layer of the dialog, above the game's own panels and labels.
    static constexpr int kLayer = 100;

    explicit AlertDialog(Engine& engine);

    void Present(AlertRequest request) override;
    // True when the event is the dialog's: the caller must then keep it from the game's Input.
    bool Take(const InputEvent& event);

    bool IsShowing() const { return !_alerts.empty(); }
    // Alerts waiting behind the one on screen.
    int QueuedCount() const { return _alerts.empty() ? 0 : static_cast<int>(_alerts.size()) - 1; }

    // Handles the events taken since the last frame; at most one answer per frame.
    void BeginFrame() override;
    void OnObjectDestroyed(SceneObject& object) override;

private:
    struct Button {
        AlertButton code;
        glm::vec2 centre;
        glm::vec2 size;
        bool primary;
        Panel* panel;
    };
    // A press held on the dialog: the pointer (finger nullopt) or one finger.
    struct Press {
        std::optional<int> finger;
        int button;  // index into _buttons, or -1 off the buttons
    };

    void Build();
    void Answer(AlertButton code);
    // The button under a screen point, or -1.
    int ButtonAt(const glm::vec2& screen) const;
    void Shade();

    Engine& _engine;
    std::deque<AlertRequest> _alerts;
    std::vector<InputEvent> _taken;
    SceneObject* _root = nullptr;
    std::vector<Button> _buttons;
    std::optional<Press> _press;
    // Whether the pointer button went down on the dialog, so its release is the dialog's too.
    bool _ownsPointer = false;
    // Fingers that went down on the dialog.
    std::vector<int> _fingers;
    glm::vec2 _pointer{-1.0f};
};

}  // namespace quorvale
