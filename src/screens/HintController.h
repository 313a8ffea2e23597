#pragma once
// The model's word on the board in play. On every settled board it asks the rule model, off the
// frame, for the next move of a shortest clear: when there is none it shows the dead-end note
// (and the glow round Reset); on request (the hint button, H, pad Y) it shows that move as an arrow
// on the board next to the piece. A stage cleared after a hint is marked for the stage grid.
#include "core/Direction.h"
#include "platform/runtime/Behaviour.h"
#include "puzzle/model/StageHint.h"
#include "screens/ButtonAssisstant.h"

#include <atomic>
#include <future>
#include <memory>
#include <optional>

namespace quorvale {

class HintController : public Behaviour {
public:
    // The dead-end note with the glow round the Reset button; the panel builder sets it.
    SceneObject* Warning = nullptr;
    // Positions searched on the frame itself (about a millisecond's worth); a larger search goes
    // to a thread of its own.
    std::size_t FrameStates = 4000;

    // Shows the next move of the board as it stands, now or as soon as the model has answered.
    void RequestHint();

    void Update() override;
    void OnDestroy() override;

    bool ShowsWarning() const { return _warning; }
    // The move the arrow on the board points, while it shows.
    std::optional<Direction> ArrowShown() const { return _arrowShown; }
    // The model's answer for the board as it stands; nothing while it is on its way or the board moves.
    const std::optional<stages::Hint>& Answer() const { return _answer; }
    // A search is under way on its own thread.
    bool Searching() const { return _pending.valid(); }
    bool HintUsed() const { return _hintUsed; }

private:
    void Show(bool warning, std::optional<Direction> arrow);
    void PlaceArrow(Direction direction);

    std::shared_ptr<const stages::StageModel> _model;
    bool _modelTried = false;
    int _stage = 0;
    std::optional<stages::State> _asked;
    std::future<stages::Hint> _pending;
    // Set to stop the search under way; each search has its own.
    std::shared_ptr<std::atomic<bool>> _cancel;
    std::optional<stages::Hint> _answer;
    bool _wantHint = false;
    bool _hintUsed = false;
    bool _marked = false;
    bool _warning = false;
    std::optional<Direction> _arrowShown;
    SceneObject* _arrow = nullptr;
};

class HintButton : public ButtonAssisstant {
public:
    HintController* Hints = nullptr;

protected:
    void OnClickButton() override;
};

}  // namespace quorvale
