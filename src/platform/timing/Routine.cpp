/*
 * Runs coroutines against a clock that moves only in Update. Start takes the frame out of the
 * Routine into a shared entry, runs it to its first suspension and leaves it in the list; the
 * awaiter has by then written into the promise what it waits for. Update checks that against the
 * clock and resumes what is due. Handles hold weak references to entries, so they do not prolong
 * them. Destroying a frame and dropping its entry are separate steps: Stop and Resume do the
 * first, and Sweep the second once no loop is walking the list.
 */
#include "platform/timing/Routine.h"

#include "platform/log/Log.h"

#include <algorithm>
#include <exception>
#include <limits>

namespace quorvale {

namespace {

// As on the tween clock: a wake time this close counts as reached.
constexpr double kTimeEpsilon = 1e-6;

}  // namespace

namespace detail {

struct RoutineEntry {
    RoutineRunner* runner = nullptr;
    Routine::Handle coroutine;
    std::weak_ptr<void> owner;
    // Tells a routine without an owner from one whose owner has gone: an empty weak_ptr also
    // reports expired.
    bool owned = false;
    // The body is executing right now (somewhere up the call stack); it cannot be destroyed yet.
    bool executing = false;
    // Set by a stop from inside the body, where the frame is still in use; Resume destroys it
    // after control returns.
    bool stopRequested = false;

    bool IsAlive() const { return coroutine && !stopRequested; }
    void Destroy() {
        if (coroutine) {
            // Cleared first: destroying the frame runs its locals' destructors, which may reach the runner.
            std::exchange(coroutine, {}).destroy();
        }
    }
};

}  // namespace detail

using detail::RoutineEntry;

// Swallowing the exception lets the coroutine go on to its final suspend, so Resume gets control
// back, clears `executing` and destroys the frame.
void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& error) {
        Log::Error("A routine ended with an exception: {}", error.what());
    } catch (...) {
        Log::Error("A routine ended with an exception of unknown type");
    }
}

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (_handle) {
            _handle.destroy();
        }
        _handle = std::exchange(other._handle, {});
    }
    return *this;
}

Routine::~Routine() {
    if (_handle) {
        _handle.destroy();
    }
}

bool RoutineHandle::IsRunning() const {
    auto entry = _entry.lock();
    return entry && entry->IsAlive();
}

void RoutineHandle::Stop() {
    if (auto entry = _entry.lock()) {
        // The locked pointer keeps the entry alive through Sweep, which may drop the list's own
        // reference.
        entry->runner->Stop(*entry);
        entry->runner->Sweep();
    }
}

RoutineRunner::RoutineRunner() = default;

RoutineRunner::~RoutineRunner() {
    assert(!_updating && "a runner destroyed from one of its routines");
    // Needed because a coroutine handle does not destroy its frame when it goes out of scope;
    // clearing the list alone would leak the frames.
    StopAll();
}

RoutineHandle RoutineRunner::Start(Routine routine, std::weak_ptr<void> owner) {
    return Launch(std::move(routine), std::move(owner), true);
}

RoutineHandle RoutineRunner::Start(Routine routine) {
    return Launch(std::move(routine), {}, false);
}

RoutineHandle RoutineRunner::Launch(Routine routine, std::weak_ptr<void> owner, bool owned) {
    auto entry = std::make_shared<RoutineEntry>();
    entry->runner = this;
    entry->coroutine = routine.Release();
    entry->owner = std::move(owner);
    entry->owned = owned;
    RoutineHandle handle(entry);
    if (!entry->coroutine) {
        return handle;
    }
    // With the owner already gone, the body does not run at all, and the returned handle reports
    // not running.
    if (owned && entry->owner.expired()) {
        entry->Destroy();
        return handle;
    }
    entry->coroutine.promise().now = _time;
    _entries.push_back(entry);
    Resume(entry);
    Sweep();
    return handle;
}

bool RoutineRunner::IsDue(const RoutineEntry& entry) const {
    const auto& promise = entry.coroutine.promise();
    switch (promise.wait) {
        case Routine::Wait::Frame: return true;
        case Routine::Wait::Time: return _time + kTimeEpsilon >= promise.wakeTime;
        case Routine::Wait::Async: return promise.async && promise.async->ready;
    }
    return true;
}

void RoutineRunner::Resume(const std::shared_ptr<RoutineEntry>& entry) {
    auto& promise = entry->coroutine.promise();
    // Taking the planned wake time rather than the clock stops lateness from adding up: a 0.5 s
    // wait from 0 that is noticed at 0.51 leaves `now` at 0.5, so another 0.5 s wait ends at 1.0,
    // not 1.01.
    promise.now = promise.wait == Routine::Wait::Time ? promise.wakeTime : _time;
    promise.wait = Routine::Wait::Frame;
    promise.async.reset();
    entry->executing = true;
    entry->coroutine.resume();
    entry->executing = false;
    if (entry->stopRequested || entry->coroutine.done()) {
        entry->Destroy();
    }
}

void RoutineRunner::Stop(RoutineEntry& entry) {
    if (!entry.coroutine) {
        return;
    }
    entry.stopRequested = true;
    if (!entry.executing) {
        entry.Destroy();
    }
}

void RoutineRunner::StopOwnedBy(const std::weak_ptr<void>& owner) {
    // By index, with sweeping held off: destroying a frame may start or stop routines.
    ++_walking;
    // The size is read again on each pass, so a routine started by a destructor during the walk is
    // visited too.
    for (std::size_t i = 0; i < _entries.size(); ++i) {
        const auto entry = _entries[i];
        // Compares control blocks, which works even after the owner has expired, when lock() would
        // give nothing to compare.
        const bool sameOwner = !entry->owner.owner_before(owner) && !owner.owner_before(entry->owner);
        if (entry->owned && sameOwner) {
            Stop(*entry);
        }
    }
    --_walking;
    Sweep();
}

void RoutineRunner::StopAll() {
    ++_walking;
    for (std::size_t i = 0; i < _entries.size(); ++i) {
        const auto entry = _entries[i];
        Stop(*entry);
    }
    --_walking;
    Sweep();
}

void RoutineRunner::Update(float deltaSeconds) {
    assert(!_updating && "RoutineRunner::Update called from a routine");
    _updating = true;
    ++_walking;
    _time += std::max(0.0, static_cast<double>(deltaSeconds));
    // Fixed before the walk, so routines started by a resumed body wait for the next Update.
    const std::size_t count = _entries.size();
    for (std::size_t i = 0; i < count; ++i) {
        // A copy, since a resumed body may start routines and make the vector reallocate.
        const auto entry = _entries[i];
        if (!entry->coroutine) {
            continue;
        }
        // Checked before the wait, so a routine in a long wait is destroyed at the first Update
        // after its owner goes, not when the wait ends.
        if (entry->owned && entry->owner.expired()) {
            entry->Destroy();
            continue;
        }
        if (IsDue(*entry)) {
            Resume(entry);
        }
    }
    --_walking;
    _updating = false;
    Sweep();
}

void RoutineRunner::Sweep() {
    if (_walking > 0) {
        return;
    }
    // Only entries whose frame is gone; one stopping itself keeps its frame until it suspends.
    std::erase_if(_entries, [](const auto& entry) { return !entry->coroutine; });
}

// The smallest remaining wait: at time 2.0 with wake times 2.5 and 3.0 it gives 0.5. An overdue
// wake time counts as 0, and a result that is not ready adds nothing.
double RoutineRunner::SecondsUntilDue() const {
    double due = std::numeric_limits<double>::infinity();
    for (const auto& entry : _entries) {
        if (!entry->IsAlive()) continue;
        const auto& promise = entry->coroutine.promise();
        switch (promise.wait) {
            case Routine::Wait::Frame: return 0.0;
            case Routine::Wait::Time: due = std::min(due, std::max(0.0, promise.wakeTime - _time)); break;
            // Results are completed by main-thread code, which runs in a frame of its own.
            case Routine::Wait::Async:
                if (promise.async && promise.async->ready) return 0.0;
                break;
        }
    }
    return due;
}

std::size_t RoutineRunner::ActiveCount() const {
    return static_cast<std::size_t>(
        std::count_if(_entries.begin(), _entries.end(), [](const auto& entry) { return entry->IsAlive(); }));
}

}  // namespace quorvale
