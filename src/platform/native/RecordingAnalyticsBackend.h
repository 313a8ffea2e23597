#pragma once
// The headless analytics client: it keeps the events it was sent, and its start-up check either
// completes as soon as it starts or waits for a test to complete it, from any thread.
#include "platform/native/AnalyticsBackend.h"

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace quorvale {

class RecordingAnalyticsBackend : public AnalyticsBackend {
public:
    void CheckDependencies(std::function<void(const AnalyticsStatus& status)> onComplete) override;
    void LogEvent(std::string_view name) override;

    // The status a check completes with the moment it starts; nullopt leaves checks pending for
    // CompleteCheck. Initially the available status {0, "Available"}.
    void SetCheckResult(std::optional<AnalyticsStatus> status);
    // Completes the pending check with status, on the calling thread; false when none is pending.
    bool CompleteCheck(const AnalyticsStatus& status);
    int ChecksStarted() const;

    // Events sent, oldest first.
    const std::vector<std::string>& Events() const { return _events; }

private:
    mutable std::mutex _mutex;
    std::optional<AnalyticsStatus> _checkResult = AnalyticsStatus{0, "Available"};
    std::function<void(const AnalyticsStatus&)> _pending;
    int _checksStarted = 0;
    std::vector<std::string> _events;
};

}  // namespace quorvale
