#pragma once
// The engine log: information and error lines, written to stderr and to any live LogCapture, each
// line escaped as Printable does (outside text in a line never reaches the terminal raw).
#include <fmt/format.h>

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace quorvale {

enum class LogLevel { Info, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

namespace Log {
// Writes one information line.
void Info(std::string_view text);
// Writes one error line.
void Error(std::string_view text);
// Silences stderr output (the capture sinks still receive every line); used by tools that print JSON.
void SetQuiet(bool quiet);
// Whether information lines reach stderr (they do unless set otherwise); error lines always do,
// and the capture sinks receive every line either way.
void SetVerbose(bool verbose);
// True when QUORVALE_LOG asks for the detail ("debug" or "info").
bool VerboseFromEnvironment();

template <class... Args>
void Info(fmt::format_string<Args...> format, Args&&... args) {
    Info(std::string_view(fmt::format(format, std::forward<Args>(args)...)));
}
template <class... Args>
void Error(fmt::format_string<Args...> format, Args&&... args) {
    Error(std::string_view(fmt::format(format, std::forward<Args>(args)...)));
}
}  // namespace Log

// Records every line logged while it is alive; tests read what was logged through it.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogLine> Lines() const;
    // Number of lines of the given level whose text contains the fragment.
    int Count(LogLevel level, std::string_view fragment = {}) const;
    void Clear();

    struct Sink;

private:
    std::shared_ptr<Sink> _sink;
};

}  // namespace quorvale
