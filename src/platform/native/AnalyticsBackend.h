#pragma once
// The analytics client: a start-up check that reports once whether the client can be used, and
// named events without parameters.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace quorvale {

// The outcome of the start-up check; code 0 means the client is available.
struct AnalyticsStatus {
    int code = 0;
    std::string name;
};

class AnalyticsBackend {
public:
    virtual ~AnalyticsBackend() = default;

    // Starts the start-up check. onComplete runs once, later, possibly on another thread.
    virtual void CheckDependencies(std::function<void(const AnalyticsStatus& status)> onComplete) = 0;
    // Sends an event with this name and no parameters.
    virtual void LogEvent(std::string_view name) = 0;
};

// The installed analytics client. Without an installation it is a recording client whose check
// succeeds at once. Main thread only.
namespace Analytics {

// Installs the client; null puts back a fresh recording client.
void SetBackend(std::unique_ptr<AnalyticsBackend> backend);
AnalyticsBackend& Backend();

}  // namespace Analytics

}  // namespace quorvale
