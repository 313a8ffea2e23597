#include "platform/timing/TweenScheduler.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

namespace quorvale {

namespace {

// Frame times are floats summed in doubles; an end this close counts as reached, so that 60 frames
// of 1/60 s make exactly one second whichever way the float rounds.
constexpr double kTweenTimeEpsilon = 1e-6;

// Counts kills (by handle or by the scheduler), so that Update knows when one may have stopped
// something it had already walked past.
std::uint64_t g_kills = 0;

}  // namespace

namespace detail {

// Something the scheduler advances each frame: a tween or a sequence.
class TimedAction {
public:
    enum class State { Running, Completed, Killed };

    explicit TimedAction(const void* target) : Target(target) {}
    virtual ~TimedAction() = default;
    TimedAction(const TimedAction&) = delete;
    TimedAction& operator=(const TimedAction&) = delete;

    // Moves on by dt seconds; sets Completed when it reaches its end. Only called while Running.
    virtual void Advance(double dt) = 0;

    bool IsRunning() const { return CurrentState == State::Running; }
    // Seconds of the clock until it next changes anything; 0 while it changes something every frame.
    virtual double SecondsUntilDue() const = 0;

    const void* const Target;
    State CurrentState = State::Running;
};

// The timing shared by every tween: delay, duration, curve and completion.
class TweenAction : public TimedAction {
public:
    TweenAction(const void* target, float duration) : TimedAction(target), _duration(std::max(0.0f, duration)) {}

    void Advance(double dt) final {
        _elapsed += dt;
        if (!_started) {
            if (_elapsed + kTweenTimeEpsilon < Delay) {
                return;
            }
            _started = true;
            Begin();
        }
        const double runTime = _elapsed - Delay;
        if (runTime + kTweenTimeEpsilon >= _duration) {
            Finish();
            // A setter may kill its own tween; then it does not complete.
            if (!IsRunning()) {
                return;
            }
            CurrentState = State::Completed;
            // Moved out first: the callback may reach this tween through a handle.
            auto callback = std::move(Completion);
            if (callback) {
                callback();
            }
            return;
        }
        Apply(Evaluate(CurveEase, static_cast<float>(runTime / _duration)));
    }

    double SecondsUntilDue() const final { return _started ? 0.0 : std::max(0.0, Delay - _elapsed); }

    double Delay = 0.0;
    Ease CurveEase = Ease::OutQuad;
    std::function<void()> Completion;

protected:
    // Reads the start value.
    virtual void Begin() = 0;
    // Writes the value at eased progress e.
    virtual void Apply(float e) = 0;
    // Writes the exact target.
    virtual void Finish() = 0;

private:
    const double _duration;
    double _elapsed = 0.0;
    bool _started = false;
};

class FloatTween final : public TweenAction {
public:
    FloatTween(const void* target, std::function<float()> get, std::function<void(float)> set, float to,
               float duration)
        : TweenAction(target, duration), _set(std::move(set)), _to(to), _get(std::move(get)) {}

protected:
    void Begin() override { _from = _get(); }
    void Apply(float e) override { _set(_from + (_to - _from) * e); }
    void Finish() override { _set(_to); }

private:
    // The setter and the values come first: they are used every frame, the getter once.
    std::function<void(float)> _set;
    float _from = 0.0f;
    const float _to;
    std::function<float()> _get;
};

class Vec3Tween final : public TweenAction {
public:
    Vec3Tween(const void* target, std::function<glm::vec3()> get, std::function<void(const glm::vec3&)> set,
              const glm::vec3& to, float duration)
        : TweenAction(target, duration), _get(std::move(get)), _set(std::move(set)), _to(to) {}

protected:
    void Begin() override { _from = _get(); }
    void Apply(float e) override { _set(_from + (_to - _from) * e); }
    void Finish() override { _set(_to); }

private:
    std::function<glm::vec3()> _get;
    std::function<void(const glm::vec3&)> _set;
    glm::vec3 _from{0.0f};
    const glm::vec3 _to;
};

class YawTween final : public TweenAction {
public:
    YawTween(const void* target, std::function<float()> get, std::function<void(float)> set, float to,
             float duration)
        : TweenAction(target, duration), _get(std::move(get)), _set(std::move(set)), _to(to) {}

protected:
    void Begin() override {
        _from = _get();
        // The turn from start to target, brought into (-180, 180].
        float turn = std::fmod(_to - _from, 360.0f);
        if (turn > 180.0f) {
            turn -= 360.0f;
        } else if (turn <= -180.0f) {
            turn += 360.0f;
        }
        _turn = turn;
    }
    void Apply(float e) override { _set(_from + _turn * e); }
    void Finish() override { _set(_to); }

private:
    std::function<float()> _get;
    std::function<void(float)> _set;
    float _from = 0.0f;
    float _turn = 0.0f;
    const float _to;
};

class SequenceAction final : public TimedAction {
public:
    struct Step {
        double seconds;
        std::function<void()> callback;
    };

    SequenceAction(const void* target, std::vector<Step> steps) : TimedAction(target), _steps(std::move(steps)) {}

    void Advance(double dt) override {
        double budget = dt;
        while (_next < _steps.size()) {
            Step& step = _steps[_next];
            if (step.callback) {
                ++_next;
                auto callback = std::move(step.callback);
                callback();
                // The callback may have killed this sequence.
                if (!IsRunning()) {
                    return;
                }
                continue;
            }
            const double remaining = step.seconds - _intoStep;
            if (budget + kTweenTimeEpsilon < remaining) {
                _intoStep += budget;
                return;
            }
            budget = std::max(0.0, budget - remaining);
            _intoStep = 0.0;
            ++_next;
        }
        CurrentState = State::Completed;
    }

    double SecondsUntilDue() const override {
        if (_next >= _steps.size() || _steps[_next].callback) return 0.0;
        return std::max(0.0, _steps[_next].seconds - _intoStep);
    }

private:
    std::vector<Step> _steps;
    std::size_t _next = 0;
    double _intoStep = 0.0;
};

}  // namespace detail

using detail::TimedAction;

TweenHandle& TweenHandle::SetDelay(float seconds) {
    if (auto action = _action.lock(); action && action->IsRunning()) {
        action->Delay = std::max(0.0f, seconds);
    }
    return *this;
}

TweenHandle& TweenHandle::SetEase(Ease ease) {
    if (auto action = _action.lock(); action && action->IsRunning()) {
        action->CurveEase = ease;
    }
    return *this;
}

TweenHandle& TweenHandle::OnComplete(std::function<void()> callback) {
    if (auto action = _action.lock(); action && action->IsRunning()) {
        action->Completion = std::move(callback);
    }
    return *this;
}

void TweenHandle::Kill() {
    if (auto action = _action.lock(); action && action->IsRunning()) {
        action->CurrentState = TimedAction::State::Killed;
        ++g_kills;
    }
}

bool TweenHandle::IsActive() const {
    auto action = _action.lock();
    return action && action->IsRunning();
}

Sequence& Sequence::AppendInterval(float seconds) {
    _steps.push_back({std::max(0.0, static_cast<double>(seconds)), nullptr});
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> callback) {
    // An empty callback would read as an interval; it has nothing to run, so it is left out.
    if (callback) {
        _steps.push_back({0.0, std::move(callback)});
    }
    return *this;
}

void SequenceHandle::Kill() {
    if (auto action = _action.lock(); action && action->IsRunning()) {
        action->CurrentState = TimedAction::State::Killed;
        ++g_kills;
    }
}

bool SequenceHandle::IsActive() const {
    auto action = _action.lock();
    return action && action->IsRunning();
}

TweenScheduler::TweenScheduler() = default;

TweenScheduler::~TweenScheduler() {
    assert(!_updating && "a scheduler destroyed from its own callback");
}

TweenHandle TweenScheduler::TweenFloat(const void* target, std::function<float()> get,
                                       std::function<void(float)> set, float to, float duration) {
    auto tween = std::make_shared<detail::FloatTween>(target, std::move(get), std::move(set), to, duration);
    Add(tween);
    return TweenHandle(std::move(tween));
}

TweenHandle TweenScheduler::TweenVec3(const void* target, std::function<glm::vec3()> get,
                                      std::function<void(const glm::vec3&)> set, const glm::vec3& to,
                                      float duration) {
    auto tween = std::make_shared<detail::Vec3Tween>(target, std::move(get), std::move(set), to, duration);
    Add(tween);
    return TweenHandle(std::move(tween));
}

TweenHandle TweenScheduler::TweenYaw(const void* target, std::function<float()> get,
                                     std::function<void(float)> set, float toDegrees, float duration) {
    auto tween = std::make_shared<detail::YawTween>(target, std::move(get), std::move(set), toDegrees, duration);
    Add(tween);
    return TweenHandle(std::move(tween));
}

SequenceHandle TweenScheduler::StartSequence(Sequence sequence, const void* target) {
    std::vector<detail::SequenceAction::Step> steps;
    steps.reserve(sequence._steps.size());
    for (auto& step : sequence._steps) {
        steps.push_back({step.seconds, std::move(step.callback)});
    }
    auto action = std::make_shared<detail::SequenceAction>(target, std::move(steps));
    Add(action);
    return SequenceHandle(std::move(action));
}

void TweenScheduler::Add(std::shared_ptr<TimedAction> action) {
    _actions.push_back(std::move(action));
}

void TweenScheduler::Kill(const void* target) {
    if (target == nullptr) {
        return;
    }
    for (const auto& action : _actions) {
        if (action->Target == target && action->IsRunning()) {
            action->CurrentState = TimedAction::State::Killed;
            ++g_kills;
        }
    }
    Sweep();
}

void TweenScheduler::KillAll() {
    for (const auto& action : _actions) {
        if (action->IsRunning()) {
            action->CurrentState = TimedAction::State::Killed;
            ++g_kills;
        }
    }
    Sweep();
}

void TweenScheduler::Update(float deltaSeconds) {
    assert(!_updating && "TweenScheduler::Update called from inside itself");
    _updating = true;
    const double dt = std::max(0.0, static_cast<double>(deltaSeconds));
    // Only what was started before this Update; the list may grow while it is walked, so by index.
    const std::size_t count = _actions.size();
    const std::uint64_t killsBefore = g_kills;
    bool ended = false;
    for (std::size_t i = 0; i < count; ++i) {
        TimedAction* action = _actions[i].get();
        if (action->IsRunning()) {
            action->Advance(dt);
        }
        ended = ended || !action->IsRunning();
    }
    _updating = false;
    // The walk saw every one that ended by itself or was ended before it got there; a kill during
    // the walk may have stopped one it had passed.
    if (ended || g_kills != killsBefore) {
        Sweep();
    }
}

void TweenScheduler::Sweep() {
    if (_updating) {
        return;
    }
    auto firstEnded = std::find_if(_actions.begin(), _actions.end(),
                                   [](const auto& action) { return !action->IsRunning(); });
    if (firstEnded == _actions.end()) {
        return;
    }
    // Ended ones are released only once the list is whole again: destroying their callbacks may run
    // code that starts or kills tweens.
    std::vector<std::shared_ptr<TimedAction>> ended;
    auto kept = firstEnded;
    for (auto it = firstEnded; it != _actions.end(); ++it) {
        if ((*it)->IsRunning()) {
            *kept++ = std::move(*it);
        } else {
            ended.push_back(std::move(*it));
        }
    }
    _actions.erase(kept, _actions.end());
}

double TweenScheduler::SecondsUntilDue() const {
    double due = std::numeric_limits<double>::infinity();
    for (const auto& action : _actions)
        if (action->IsRunning()) due = std::min(due, action->SecondsUntilDue());
    return due;
}

std::size_t TweenScheduler::ActiveCount() const {
    return static_cast<std::size_t>(std::count_if(_actions.begin(), _actions.end(),
                                                  [](const auto& action) { return action->IsRunning(); }));
}

}  // namespace quorvale
