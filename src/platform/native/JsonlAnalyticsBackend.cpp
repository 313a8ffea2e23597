#include "platform/native/JsonlAnalyticsBackend.h"

#include "platform/log/Log.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/MainThreadLink.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <random>
#include <system_error>

namespace quorvale {

namespace {

std::string IsoTime(std::int64_t unixMillis) {
    const std::time_t seconds = static_cast<std::time_t>(unixMillis / 1000);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(unixMillis % 1000));
    return text;
}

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
    : _folder(std::move(folder)), _options(std::move(options)) {
    _worker = std::thread([this] { Work(); });
}

JsonlAnalyticsBackend::~JsonlAnalyticsBackend() {
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _wake.notify_all();
    _worker.join();
}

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
    std::lock_guard lock(_mutex);
    _checks.push_back([this, link, done = std::move(onComplete)] {
        std::error_code error;
        std::filesystem::create_directories(_folder, error);
        AnalyticsStatus status{0, "Available"};
        {
            std::ofstream probe(_folder / kFileName, std::ios::app);
            if (!probe) status = AnalyticsStatus{1, "DataFolderNotWritable"};
        }
        if (status.code == 0) InstallId();
        // The completion runs on the main thread of the engine that asked; with no engine it runs
        // here, and when that engine has gone, not at all.
        if (link)
            link->Post([done, status] { done(status); });
        else
            done(status);
    });
    _wake.notify_one();
}

void JsonlAnalyticsBackend::LogEvent(std::string_view name) {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    Event event{std::string(name), std::chrono::duration_cast<std::chrono::milliseconds>(now).count()};
    {
        std::lock_guard lock(_mutex);
        // A full queue drops the event: the game never waits on analytics.
        if (_queue.size() >= _options.maxQueuedEvents) return;
        _queue.push_back(std::move(event));
    }
    _wake.notify_one();
}

void JsonlAnalyticsBackend::Flush() {
    std::unique_lock lock(_mutex);
    _idle.wait(lock, [this] { return _queue.empty() && _checks.empty() && !_busy; });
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
    {
        std::ifstream in(path);
        std::string stored;
        if (in >> stored && IsInstallId(stored)) return _installId = stored;
    }
    std::random_device device;
    std::mt19937_64 random((static_cast<std::uint64_t>(device()) << 32) ^ device());
    char text[33];
    std::snprintf(text, sizeof text, "%016llx%016llx", static_cast<unsigned long long>(random()),
                  static_cast<unsigned long long>(random()));
    _installId = text;
    std::ofstream out(path, std::ios::trunc);
    out << _installId << "\n";
    return _installId;
}

void JsonlAnalyticsBackend::Write(const Event& event) {
    nlohmann::json line{{"event", event.name}, {"time", IsoTime(event.unixMillis)}, {"install", InstallId()}};
    if (auto stage = StageOf(event.name)) line["stage"] = *stage;
    const std::string text = line.dump() + "\n";
    const auto path = _folder / kFileName;
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (!error && size + text.size() > _options.maxFileBytes) {
        std::filesystem::rename(path, _folder / kRotatedName, error);
        if (error) Log::Error("Analytics: cannot rotate {}: {}", path.string(), error.message());
    }
    std::ofstream out(path, std::ios::app | std::ios::binary);
    out << text;
    if (!out) Log::Error("Analytics: cannot write {}", path.string());
    if (!_options.collectorAddress.empty() && _options.send) {
        _unsent.push_back(text);
        // Bounded like the queue: the oldest unsent lines go first.
        while (_unsent.size() > _options.maxQueuedEvents) _unsent.erase(_unsent.begin());
    }
}

void JsonlAnalyticsBackend::SendBatches(bool all) {
    if (_options.collectorAddress.empty() || !_options.send) return;
    while (!_unsent.empty() && (all || _unsent.size() >= _options.batchSize)) {
        if (MonotonicSeconds() < _pauseUntil) return;
        const std::size_t count = std::min(_unsent.size(), _options.batchSize);
        std::string body;
        for (std::size_t i = 0; i < count; ++i) body += _unsent[i];
        _unsent.erase(_unsent.begin(), _unsent.begin() + static_cast<std::ptrdiff_t>(count));
        const bool ok = _options.send(_options.collectorAddress, body);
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

void JsonlAnalyticsBackend::Work() {
    std::unique_lock lock(_mutex);
    while (true) {
        _wake.wait(lock, [this] { return _stopping || !_queue.empty() || !_checks.empty(); });
        while (!_checks.empty() || !_queue.empty()) {
            _busy = true;
            if (!_checks.empty()) {
                auto check = std::move(_checks.front());
                _checks.pop_front();
                lock.unlock();
                check();
            } else {
                Event event = std::move(_queue.front());
                _queue.pop_front();
                lock.unlock();
                Write(event);
            }
            lock.lock();
        }
        lock.unlock();
        SendBatches(_stopping);
        lock.lock();
        _busy = false;
        _idle.notify_all();
        if (_stopping) return;
    }
}

}  // namespace quorvale
