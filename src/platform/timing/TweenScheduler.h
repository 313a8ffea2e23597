#pragma once
// The tween clock: tweens of one property and timed sequences of intervals and callbacks, all
// advanced by one Update per frame. The engine owns one scheduler; game code reaches it through the
// engine. Main thread only.
//
// Order: everything the scheduler holds is advanced in the order it was started, so when several
// tweens or sequences end on the same frame, the one started first completes first.
// Changes made during Update (from a setter or a callback) are safe: tweens and sequences started
// then begin counting at the next Update; killed ones never complete afterwards.
#include "platform/timing/Easing.h"

#include <glm/vec3.hpp>

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace quorvale {

namespace detail {
class TimedAction;
class TweenAction;
}  // namespace detail

// A reference to a started tween. It may outlive the tween; then every call does nothing.
class TweenHandle {
public:
    TweenHandle() = default;

    // Settings meant for right after the tween is made, before the next Update; ignored once the
    // tween has ended.
    TweenHandle& SetDelay(float seconds);
    TweenHandle& SetEase(Ease ease);
    // Called once when the tween reaches its target; never when it is killed.
    TweenHandle& OnComplete(std::function<void()> callback);

    // Stops the tween where it is, without its completion.
    void Kill();
    // True while the tween waits out its delay or runs; false once it completed or was killed.
    bool IsActive() const;

private:
    friend class TweenScheduler;
    explicit TweenHandle(std::weak_ptr<detail::TweenAction> action) : _action(std::move(action)) {}
    std::weak_ptr<detail::TweenAction> _action;
};

// A timeline of intervals and callbacks run strictly in the order appended, built first and then
// started on a scheduler. Time left over when an interval ends goes to the steps after it, so the
// timeline keeps to the scheduler's clock.
class Sequence {
public:
    Sequence& AppendInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> callback);

private:
    friend class TweenScheduler;
    struct Step {
        double seconds = 0.0;
        std::function<void()> callback;
    };
    std::vector<Step> _steps;
};

// A reference to a started sequence. It may outlive the sequence; then every call does nothing.
class SequenceHandle {
public:
    SequenceHandle() = default;
    // Stops the sequence; none of its remaining callbacks run.
    void Kill();
    // True until the sequence has run its last step or was killed.
    bool IsActive() const;

private:
    friend class TweenScheduler;
    explicit SequenceHandle(std::weak_ptr<detail::TimedAction> action) : _action(std::move(action)) {}
    std::weak_ptr<detail::TimedAction> _action;
};

class TweenScheduler {
public:
    TweenScheduler();
    ~TweenScheduler();
    TweenScheduler(const TweenScheduler&) = delete;
    TweenScheduler& operator=(const TweenScheduler&) = delete;

    // Tweens one property of `target` from the value `get` returns when the tween starts running
    // (after its delay) to `to` over `duration` seconds, writing through `set`. OutQuad unless
    // SetEase names another curve. A duration of 0 completes at the next Update.
    TweenHandle TweenFloat(const void* target, std::function<float()> get, std::function<void(float)> set,
                           float to, float duration);
    TweenHandle TweenVec3(const void* target, std::function<glm::vec3()> get,
                          std::function<void(const glm::vec3&)> set, const glm::vec3& to, float duration);
    // A yaw angle in degrees that turns the shorter way round to `toDegrees` and ends exactly on it.
    TweenHandle TweenYaw(const void* target, std::function<float()> get, std::function<void(float)> set,
                         float toDegrees, float duration);

    // Starts the sequence; `target` is the key Kill(target) finds it by (none when null).
    SequenceHandle StartSequence(Sequence sequence, const void* target = nullptr);

    // Kills every tween and sequence started with this target, without completions. A null target
    // does nothing: untargeted ones are reached through their handles and KillAll.
    void Kill(const void* target);
    // Kills every tween and sequence, without completions.
    void KillAll();

    // Advances everything by one frame, in start order. Not to be called from inside itself.
    void Update(float deltaSeconds);

    // Tweens and sequences still waiting or running.
    std::size_t ActiveCount() const;
    // Seconds until the next Update that would change anything: 0 while a tween runs, the rest of
    // a delay or of a sequence's interval otherwise, infinity when nothing is held.
    double SecondsUntilDue() const;

private:
    void Add(std::shared_ptr<detail::TimedAction> action);
    // Drops ended and killed ones; only between Updates, so Update's walk never sees the list move.
    void Sweep();

    std::vector<std::shared_ptr<detail::TimedAction>> _actions;
    bool _updating = false;
};

}  // namespace quorvale
