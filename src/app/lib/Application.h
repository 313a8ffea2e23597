#pragma once
// The quorvale command: its options and the run they start.
#include "platform/native/JsonlAnalyticsBackend.h"

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace quorvale {

// The event log's settings from the environment: QUORVALE_ANALYTICS_COLLECTOR names a collector
// to post batches to (one short POST each, on the log's worker; no redirects followed).
JsonlAnalyticsOptions AnalyticsOptionsFromEnvironment();

struct AppOptions {
    bool headless = false;
    std::optional<int> frames;
    std::optional<std::filesystem::path> dataDir;
    // A replay: play one stage with the given moves and print the outcome as JSON.
    bool replay = false;
    int stage = 1;
    // Outside a replay, --stage makes that stage the current one before the game starts.
    bool startStage = false;
    std::optional<std::filesystem::path> stageFile;
    std::string moves;
    bool eager = false;
    // Store "REMOVE_ADS" = 1 before the game starts: no ad is requested in this run or later ones.
    bool noAds = false;
    // Timed input events for the window run (see InputScript).
    std::optional<std::filesystem::path> script;
    // A share code to play (--play-code), or the daily stage of a UTC day (--daily, today when
    // the day is empty); either is replayed with --headless --moves.
    std::optional<std::string> playCode;
    std::optional<std::string> daily;
    // `--edit [FILE]`: the run opens the stage editor, with the stage file when one is given.
    bool edit = false;
    std::optional<std::filesystem::path> editFile;
    // The window's size in points when it opens; the default when not given.
    std::optional<int> windowWidth, windowHeight;
    // Information lines on stderr as well as warnings and errors (also QUORVALE_LOG=debug).
    bool verbose = false;
};

// Parses argv. Returns the exit status when the command is already answered (help, version,
// a bad command line: status 2 with a message on err), or nothing to go on and run.
std::optional<int> ParseCommandLine(const std::vector<std::string>& args, AppOptions& options, std::ostream& out,
                                    std::ostream& err);

// Opens the saved state, starts the engine and runs it; returns the process exit status.
int RunApplication(const AppOptions& options, std::ostream& out, std::ostream& err);

}  // namespace quorvale
