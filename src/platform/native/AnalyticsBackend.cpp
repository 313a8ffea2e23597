/*
 * Holds the one installed analytics client, made as a recording client on first use. Replacing it
 * destroys the previous one, so a reference from Backend must not be kept across SetBackend.
 */
#include "platform/native/AnalyticsBackend.h"

#include "platform/native/RecordingAnalyticsBackend.h"

namespace quorvale::Analytics {

namespace {

std::unique_ptr<AnalyticsBackend>& Installed() {
    static std::unique_ptr<AnalyticsBackend> backend = std::make_unique<RecordingAnalyticsBackend>();
    return backend;
}

}  // namespace

void SetBackend(std::unique_ptr<AnalyticsBackend> backend) {
    Installed() = backend ? std::move(backend) : std::make_unique<RecordingAnalyticsBackend>();
}

AnalyticsBackend& Backend() { return *Installed(); }

}  // namespace quorvale::Analytics
