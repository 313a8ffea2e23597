/*
 * Sends log lines through one shared spdlog logger, whose first sink is stderr and whose later
 * sinks belong to live captures. Info and Error both go through Write, which escapes the text and
 * then logs it or, in quiet mode, hands it straight to the captures. Logger and stderr sink are
 * built on first use and stay for the rest of the run.
 */
#include "platform/log/Log.h"

#include "platform/files/Printable.h"

#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cstdlib>
#include <atomic>

namespace quorvale {

struct LogCapture::Sink : spdlog::sinks::base_sink<std::mutex> {
    // base_sink holds its own mutex around sink_it_, but the readers in LogCapture do not take
    // that one, so the lines have a lock of their own.
    mutable std::mutex linesMutex;
    std::vector<LogLine> lines;

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        std::lock_guard lock(linesMutex);
        // The payload is a view into the message, so the text is copied to outlive the call.
        lines.push_back({msg.level >= spdlog::level::err ? LogLevel::Error : LogLevel::Info,
                         std::string(msg.payload.data(), msg.payload.size())});
    }
    void flush_() override {}
};

namespace {

std::atomic<bool> g_quiet{false};

std::shared_ptr<spdlog::sinks::sink>& StderrSink() {
    static std::shared_ptr<spdlog::sinks::sink> sink = [] {
        auto created = std::make_shared<spdlog::sinks::stderr_sink_mt>();
        created->set_pattern("[%l] %v");
        return created;
    }();
    return sink;
}

spdlog::logger& Logger() {
    static std::shared_ptr<spdlog::logger> logger = [] {
        auto created = std::make_shared<spdlog::logger>("quorvale", StderrSink());
        created->set_level(spdlog::level::info);
        // Flushes from info level up, so a line is out before a crash could lose it.
        created->flush_on(spdlog::level::info);
        return created;
    }();
    return *logger;
}

void Write(spdlog::level::level_enum level, std::string_view raw) {
    auto& logger = Logger();
    // Lines carry outside text (paths, file contents, server answers): every line is escaped here,
    // once, so no control byte or broken UTF-8 reaches a terminal.
    const std::string text = Printable(raw);
    if (g_quiet.load()) {
        // Only the capture sinks (every sink but the first, stderr) receive the line.
        spdlog::details::log_msg msg(logger.name(), level, text);
        // Index 0 is stderr because Logger creates the logger with it and captures are appended
        // behind it.
        for (std::size_t i = 1; i < logger.sinks().size(); ++i) logger.sinks()[i]->log(msg);
        return;
    }
    // The text goes in as an argument, so braces inside it are not read as format fields.
    logger.log(level, "{}", text);
}

}  // namespace

void Log::Info(std::string_view text) { Write(spdlog::level::info, text); }
void Log::Error(std::string_view text) { Write(spdlog::level::err, text); }
void Log::SetQuiet(bool quiet) { g_quiet = quiet; }

void Log::SetVerbose(bool verbose) {
    Logger();
    // The level is set on the stderr sink and not on the logger, which would cut off the captures
    // too.
    StderrSink()->set_level(verbose ? spdlog::level::info : spdlog::level::warn);
}

bool Log::VerboseFromEnvironment() {
    const char* level = std::getenv("QUORVALE_LOG");
    if (!level) return false;
    const std::string_view text(level);
    return text == "debug" || text == "info";
}

LogCapture::LogCapture() : _sink(std::make_shared<Sink>()) { Logger().sinks().push_back(_sink); }

LogCapture::~LogCapture() {
    auto& sinks = Logger().sinks();
    sinks.erase(std::remove(sinks.begin(), sinks.end(), _sink), sinks.end());
}

std::vector<LogLine> LogCapture::Lines() const {
    std::lock_guard lock(_sink->linesMutex);
    return _sink->lines;
}

int LogCapture::Count(LogLevel level, std::string_view fragment) const {
    std::lock_guard lock(_sink->linesMutex);
    return static_cast<int>(std::count_if(_sink->lines.begin(), _sink->lines.end(), [&](const LogLine& line) {
        // An empty fragment is found at position 0 of any line, so then the level alone decides.
        return line.level == level && line.text.find(fragment) != std::string::npos;
    }));
}

void LogCapture::Clear() {
    std::lock_guard lock(_sink->linesMutex);
    _sink->lines.clear();
}

}  // namespace quorvale
