/*
 * Lets a test decide when and how a start-up check ends: CheckDependencies either answers at once
 * from the preset status or parks its callback for CompleteCheck. Both run the callback after
 * releasing the mutex, so it may call back into this object without deadlocking.
 */
#include "platform/native/RecordingAnalyticsBackend.h"

#include <utility>

namespace quorvale {

void RecordingAnalyticsBackend::CheckDependencies(std::function<void(const AnalyticsStatus& status)> onComplete) {
    std::optional<AnalyticsStatus> result;
    {
        std::lock_guard lock(_mutex);
        ++_checksStarted;
        result = _checkResult;
        // There is one slot: a second check started while one is pending replaces the first
        // callback, which then never runs.
        if (!result) _pending = std::move(onComplete);
    }
    if (result && onComplete) onComplete(*result);
}

void RecordingAnalyticsBackend::LogEvent(std::string_view name) { _events.emplace_back(name); }

void RecordingAnalyticsBackend::SetCheckResult(std::optional<AnalyticsStatus> status) {
    std::lock_guard lock(_mutex);
    _checkResult = std::move(status);
}

bool RecordingAnalyticsBackend::CompleteCheck(const AnalyticsStatus& status) {
    std::function<void(const AnalyticsStatus&)> pending;
    {
        std::lock_guard lock(_mutex);
        pending = std::exchange(_pending, nullptr);
    }
    if (!pending) return false;
    pending(status);
    return true;
}

int RecordingAnalyticsBackend::ChecksStarted() const {
    std::lock_guard lock(_mutex);
    return _checksStarted;
}

}  // namespace quorvale
