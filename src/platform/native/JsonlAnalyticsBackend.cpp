/*
 * Turns analytics events into JSON lines on a worker thread and, when a collector is set, sends
 * them on in batches. LogEvent stamps and queues an event on the calling thread; its job writes
 * the line with Write and then lets SendBatches pass on full batches. The mutex guards the
 * counters, which both sides touch, while the install id, the unsent lines and the pause belong to
 * the worker and need no lock. Write, SendBatches and InstallId must therefore be called from
 * worker jobs alone.
 */
#include "platform/native/JsonlAnalyticsBackend.h"

#include "platform/files/DataFile.h"
#include "platform/log/Log.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/MainThreadLink.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <cctype>
#include <random>
#include <system_error>

namespace quorvale {

namespace {

// Gives UTC text with milliseconds: 1500 becomes 1970-01-01T00:00:01.500Z. gmtime_r fills the
// caller's own struct, so threads share no buffer; tm counts years from 1900 and months from 0,
// hence the additions.
std::string IsoTime(std::int64_t unixMillis) {
    const std::time_t seconds = static_cast<std::time_t>(unixMillis / 1000);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(unixMillis % 1000));
    return text;
}

// Steady time, so a change of the system clock neither shortens nor prolongs the pause after a
// failed batch.
double MonotonicSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool IsInstallId(const std::string& text) {
    if (text.size() != 32) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

}  // namespace

JsonlAnalyticsBackend::JsonlAnalyticsBackend(std::filesystem::path folder, JsonlAnalyticsOptions options)
    : _folder(std::move(folder)), _options(std::move(options)) {}

// Passing true lets a batch shorter than batchSize go out, but a pause still running applies here
// too, and lines waiting it out are not sent.
JsonlAnalyticsBackend::~JsonlAnalyticsBackend() {
    // Whatever is left unsent goes in one last round, which the stop flag cuts short.
    _worker.Post([this](const std::atomic<bool>& stop) { SendBatches(true, stop); });
    _worker.Stop(_options.stopGrace);
}

// An underscore and one to three digits at the end make a stage. In "CLEAR_STAGE_12" the last
// underscore is at 11 and the size is 14, so 3 is within the limit of 4 and the digits give 12;
// "X_1234" comes to 5 and has no stage. The limit also keeps the number at 999 or less.
std::optional<int> JsonlAnalyticsBackend::StageOf(std::string_view name) {
    const auto underscore = name.rfind('_');
    if (underscore == std::string_view::npos || underscore + 1 >= name.size() || name.size() - underscore > 4)
        return std::nullopt;
    int stage = 0;
    for (char c : name.substr(underscore + 1)) {
        if (c < '0' || c > '9') return std::nullopt;
        stage = stage * 10 + (c - '0');
    }
    return stage;
}

void JsonlAnalyticsBackend::CheckDependencies(std::function<void(const AnalyticsStatus& status)> onComplete) {
    Engine* engine = Engine::Current();
    std::shared_ptr<MainThreadLink> link = engine ? MainThreadLink::Of(*engine) : nullptr;
    _worker.Post([this, link, done = std::move(onComplete)](const std::atomic<bool>&) {
        std::error_code error;
        std::filesystem::create_directories(_folder, error);
        AnalyticsStatus status{0, "Available"};
        std::string why;
        // Writing an empty text is the test: the file has to open for it, so a folder that could
        // not be created shows up here as well.
        if (!WriteDataFile(_folder / kFileName, "", true, why)) status = AnalyticsStatus{1, "DataFolderNotWritable"};
        if (status.code == 0) InstallId();
        // The completion runs on the main thread of the engine that asked; with no engine it runs
        // here, and when that engine has gone, not at all.
        if (link)
            link->Post([done, status] { done(status); });
        else
            done(status);
    });
}

void JsonlAnalyticsBackend::LogEvent(std::string_view name) {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    Event event{std::string(name), std::chrono::duration_cast<std::chrono::milliseconds>(now).count()};
    {
        // The place is taken before posting and given back as the job starts, so _queued counts
        // waiting events, not the one being written. The lock ends before Post because the job
        // takes the same mutex.
        std::lock_guard lock(_mutex);
        if (_queued >= _options.maxQueuedEvents) {
            ++_dropped;
            return;
        }
        ++_queued;
    }
    const bool posted = _worker.Post([this, event = std::move(event)](const std::atomic<bool>& stop) {
        {
            std::lock_guard lock(_mutex);
            --_queued;
        }
        Write(event);
        if (!stop) SendBatches(false, stop);
    });
    // A refused job never runs, so its place is given back here and the event counts as dropped.
    if (!posted) {
        std::lock_guard lock(_mutex);
        --_queued;
        ++_dropped;
    }
}

void JsonlAnalyticsBackend::Flush() { _worker.Flush(); }

std::size_t JsonlAnalyticsBackend::DroppedEvents() const {
    std::lock_guard lock(_mutex);
    return _dropped;
}
std::size_t JsonlAnalyticsBackend::BatchesSent() const {
    std::lock_guard lock(_mutex);
    return _sent;
}
std::size_t JsonlAnalyticsBackend::BatchesFailed() const {
    std::lock_guard lock(_mutex);
    return _failed;
}

const std::string& JsonlAnalyticsBackend::InstallId() {
    if (!_installId.empty()) return _installId;
    const auto path = _folder / kInstallIdName;
    std::string stored, error;
    if (ReadDataFile(path, 256, stored, error)) {
        while (!stored.empty() && std::isspace(static_cast<unsigned char>(stored.back()))) stored.pop_back();
        if (IsInstallId(stored)) return _installId = stored;
    }
    std::random_device device;
    std::mt19937_64 random((static_cast<std::uint64_t>(device()) << 32) ^ device());
    char text[33];
    // Each number is padded to 16 digits, so the two make the 32 that IsInstallId asks for; the
    // 33rd byte holds the terminator.
    std::snprintf(text, sizeof text, "%016llx%016llx", static_cast<unsigned long long>(random()),
                  static_cast<unsigned long long>(random()));
    _installId = text;
    // An id that cannot be kept (a FIFO or folder in its place) still serves for this run.
    if (!WriteDataFile(path, _installId + "\n", false, error))
        Log::Error("Analytics: cannot write {}: {}", path.string(), error);
    return _installId;
}

void JsonlAnalyticsBackend::Write(const Event& event) {
    nlohmann::json line{{"event", event.name}, {"time", IsoTime(event.unixMillis)}, {"install", InstallId()}};
    if (auto stage = StageOf(event.name)) line["stage"] = *stage;
    const std::string text = line.dump() + "\n";
    const auto path = _folder / kFileName;
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    // Checked before writing, so the line that would pass the cap starts the new file: with a cap
    // of 1048576, a file of 1048500 bytes is rotated before a 100-byte line. A missing file sets
    // error and skips this.
    if (!error && size + text.size() > _options.maxFileBytes) {
        std::filesystem::rename(path, _folder / kRotatedName, error);
        if (error) Log::Error("Analytics: cannot rotate {}: {}", path.string(), error.message());
    }
    std::string why;
    if (WriteDataFile(path, text, true, why)) {
        _writeFailing = false;
        if (_options.written) _options.written();
    } else if (!_writeFailing) {
        // Once for a run of failures; the next success starts counting again.
        _writeFailing = true;
        Log::Error("Analytics: cannot write {}: {}; events are dropped until it can", path.string(), why);
    }
    if (!_options.collectorAddress.empty() && _options.send) {
        // Kept for the collector whether or not the file took the line.
        _unsent.push_back(text);
        // Bounded like the queue: the oldest unsent lines go first.
        while (_unsent.size() > _options.maxQueuedEvents) _unsent.erase(_unsent.begin());
    }
}

void JsonlAnalyticsBackend::SendBatches(bool all, const std::atomic<bool>& stop) {
    if (_options.collectorAddress.empty() || !_options.send) return;
    // With 45 unsent lines and a batchSize of 20, two batches go and 5 lines wait for more; with
    // all set, those 5 go too.
    while (!_unsent.empty() && (all || _unsent.size() >= _options.batchSize)) {
        if (stop || MonotonicSeconds() < _pauseUntil) return;
        const std::size_t count = std::min(_unsent.size(), _options.batchSize);
        std::string body;
        for (std::size_t i = 0; i < count; ++i) body += _unsent[i];
        _unsent.erase(_unsent.begin(), _unsent.begin() + static_cast<std::ptrdiff_t>(count));
        // Sent without holding the lock, so a slow collector does not block LogEvent.
        const bool ok = _options.send(_options.collectorAddress, body, stop);
        std::lock_guard lock(_mutex);
        if (ok) {
            ++_sent;
        } else {
            // No retry storm: the batch is given up and sending waits.
            ++_failed;
            _pauseUntil = MonotonicSeconds() + _options.retryPause;
        }
    }
}

}  // namespace quorvale
