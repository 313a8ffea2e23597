#pragma once
// Routines: C++20 coroutines that wait for scheduler time, for the next frame or for a result that
// arrives later, run by a RoutineRunner on the frame clock. Main thread only.
//
//     Routine Blink(Light& light, AsyncResult<Colour> colour) {
//         co_await Seconds(0.5f);
//         light.SetColour(co_await colour);
//     }
//     runner.Start(Blink(light, colour), lightLifeToken);  // ends when the light goes
#include <cassert>
#include <coroutine>
#include <cstddef>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace quorvale {

class RoutineRunner;

namespace detail {
// The readiness an awaiting routine polls; shared by an AsyncResult and its awaiters.
struct AsyncStateBase {
    bool ready = false;
};
struct RoutineEntry;
}  // namespace detail

// The return type of a coroutine function that a RoutineRunner runs. A routine does nothing until
// it is started; one that is never started is destroyed unrun with this object.
class Routine {
public:
    enum class Wait { Frame, Time, Async };

    struct promise_type {
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        // An exception ends the routine with an error line; it never reaches the runner's caller.
        void unhandled_exception();

        Wait wait = Wait::Frame;
        // The routine's own place on the runner's clock: where its last wait for time ended, so
        // that consecutive waits add up exactly.
        double now = 0.0;
        double wakeTime = 0.0;
        std::shared_ptr<const detail::AsyncStateBase> async;
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine(Routine&& other) noexcept : _handle(std::exchange(other._handle, {})) {}
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

private:
    friend class RoutineRunner;
    explicit Routine(Handle handle) : _handle(handle) {}
    Handle Release() { return std::exchange(_handle, {}); }

    Handle _handle;
};

// co_await Seconds(s): resumes once s seconds of the runner's clock have passed, and never before
// the next Update.
class Seconds {
public:
    explicit Seconds(float seconds) : _seconds(seconds > 0.0f ? seconds : 0.0f) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle routine) const noexcept {
        auto& promise = routine.promise();
        promise.wait = Routine::Wait::Time;
        promise.wakeTime = promise.now + _seconds;
    }
    void await_resume() const noexcept {}

private:
    float _seconds;
};

// co_await NextFrame(): resumes at the next Update.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle routine) const noexcept { routine.promise().wait = Routine::Wait::Frame; }
    void await_resume() const noexcept {}
};

// A value that some code supplies later, on the main thread. Copies share one result. A routine that
// awaits it resumes at the first Update that finds it complete (at once when it already is) and gets
// a copy of the value.
template <class T>
class AsyncResult {
public:
    AsyncResult() : _state(std::make_shared<State>()) {}

    // Supplies the value; a result is completed once.
    void Complete(T value) {
        assert(!_state->ready && "AsyncResult completed twice");
        if (_state->ready) {
            return;
        }
        _state->value.emplace(std::move(value));
        _state->ready = true;
    }
    bool IsReady() const { return _state->ready; }
    // The value; only once ready.
    const T& Value() const {
        assert(_state->ready);
        return *_state->value;
    }

    auto operator co_await() const { return Awaiter{_state}; }

private:
    struct State : detail::AsyncStateBase {
        std::optional<T> value;
    };
    struct Awaiter {
        std::shared_ptr<State> state;
        bool await_ready() const noexcept { return state->ready; }
        void await_suspend(Routine::Handle routine) const noexcept {
            routine.promise().wait = Routine::Wait::Async;
            routine.promise().async = state;
        }
        T await_resume() const { return *state->value; }
    };

    std::shared_ptr<State> _state;
};

// A reference to a started routine. It may outlive the routine; then every call does nothing.
class RoutineHandle {
public:
    RoutineHandle() = default;
    // True until the routine has returned or was stopped (or its owner went).
    bool IsRunning() const;
    // Destroys the routine without resuming it; a routine that stops itself ends at its next co_await.
    void Stop();

private:
    friend class RoutineRunner;
    explicit RoutineHandle(std::weak_ptr<detail::RoutineEntry> entry) : _entry(std::move(entry)) {}
    std::weak_ptr<detail::RoutineEntry> _entry;
};

// Runs routines on the frame clock: Update once per frame resumes those whose wait is over, in the
// order they were started. Routines started during Update are first looked at by the next Update.
class RoutineRunner {
public:
    RoutineRunner();
    // Destroys every routine still held, without resuming it.
    ~RoutineRunner();
    RoutineRunner(const RoutineRunner&) = delete;
    RoutineRunner& operator=(const RoutineRunner&) = delete;

    // Runs the routine at once up to its first co_await. Once `owner` has expired the routine is
    // destroyed without being resumed: it ends with its object.
    RoutineHandle Start(Routine routine, std::weak_ptr<void> owner);
    // A routine with no owner: it runs until it returns or is stopped.
    RoutineHandle Start(Routine routine);

    // Stops the routines started with this owner.
    void StopOwnedBy(const std::weak_ptr<void>& owner);
    void StopAll();

    // Advances the clock and resumes the routines that are due. Not to be called from a routine.
    void Update(float deltaSeconds);

    // Routines still running.
    std::size_t ActiveCount() const;
    // Seconds until the next Update that would resume a routine: 0 when one waits for the next
    // frame or polls an async result, infinity when none runs.
    double SecondsUntilDue() const;

private:
    friend class RoutineHandle;
    RoutineHandle Launch(Routine routine, std::weak_ptr<void> owner, bool owned);
    bool IsDue(const detail::RoutineEntry& entry) const;
    void Resume(const std::shared_ptr<detail::RoutineEntry>& entry);
    void Stop(detail::RoutineEntry& entry);
    // Drops finished entries; never while the list is being walked.
    void Sweep();

    std::vector<std::shared_ptr<detail::RoutineEntry>> _entries;
    double _time = 0.0;
    bool _updating = false;
    int _walking = 0;
};

}  // namespace quorvale
