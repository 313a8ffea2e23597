#pragma once
// The desktop's analytics client: every event becomes one JSON line in events.jsonl in the data
// folder (its name, the time, the stage where the name ends in one, and a random install id made
// on first use; nothing about the player), written by a worker thread so an event never waits for
// the disk. The file is capped: past its size it becomes events.jsonl.1 (replacing the older one)
// and a new file starts. The queue is bounded; events past it are dropped and counted. Only a
// regular file is opened there: a FIFO or device in its place is refused, never waited on. A write
// that fails (a full disk) is logged once, until one succeeds again.
//
// The start-up check passes when the data folder can be written. Its completion is handed to the
// main thread of the engine that started it, through the engine's main-thread queue.
#include "platform/native/AnalyticsBackend.h"
#include "platform/runtime/WorkerThread.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace quorvale {

struct JsonlAnalyticsOptions {
    std::uintmax_t maxFileBytes = 1024 * 1024;
    std::size_t maxQueuedEvents = 1000;
    // Optional collector: batches of lines are handed to `send` (an HTTP POST of the lines as the
    // body). Off when empty. A failed batch is dropped, and sending pauses for `retryPause`
    // seconds, so an unreachable collector costs one attempt per pause. `send` gives up when `stop`
    // rises (the backend is being destroyed).
    std::string collectorAddress;
    std::size_t batchSize = 20;
    double retryPause = 60.0;
    std::function<bool(const std::string& address, const std::string& body, const std::atomic<bool>& stop)> send;
    // How long destruction lets the last sends run before it cancels them; writing what is queued
    // to the file never waits on the network.
    std::chrono::milliseconds stopGrace{300};
    // Called on the worker after a line reached the file (the browser build has it saved to the
    // browser's storage soon after). Optional.
    std::function<void()> written;
};

class JsonlAnalyticsBackend : public AnalyticsBackend {
public:
    static constexpr const char* kFileName = "events.jsonl";
    static constexpr const char* kRotatedName = "events.jsonl.1";
    static constexpr const char* kInstallIdName = "install_id";

    explicit JsonlAnalyticsBackend(std::filesystem::path folder, JsonlAnalyticsOptions options = {});
    // Writes everything queued, gives the collector at most stopGrace, then stops the worker.
    ~JsonlAnalyticsBackend() override;

    void CheckDependencies(std::function<void(const AnalyticsStatus& status)> onComplete) override;
    void LogEvent(std::string_view name) override;

    // Blocks until every event queued so far is written (tests, shutdown).
    void Flush();
    std::size_t DroppedEvents() const;
    std::size_t BatchesSent() const;
    std::size_t BatchesFailed() const;

    // The stage number an event name ends in ("CLEAR_STAGE_12" → 12), if any.
    static std::optional<int> StageOf(std::string_view name);

private:
    struct Event {
        std::string name;
        std::int64_t unixMillis = 0;
    };
    void Write(const Event& event);
    void SendBatches(bool all, const std::atomic<bool>& stop);
    const std::string& InstallId();

    std::filesystem::path _folder;
    JsonlAnalyticsOptions _options;

    mutable std::mutex _mutex;
    std::size_t _queued = 0;
    std::size_t _dropped = 0;
    std::size_t _sent = 0;
    std::size_t _failed = 0;

    // Worker only.
    std::string _installId;
    std::vector<std::string> _unsent;
    double _pauseUntil = 0.0;
    bool _writeFailing = false;

    // Last, so it stops before anything its jobs use goes.
    WorkerThread _worker;
};

}  // namespace quorvale
