#pragma once
// The player's own leaderboard, kept in SQLite beside the progress store (leaderboard.sqlite3 in
// the data folder): the best reported score per leaderboard identifier and the best time per
// stage. A file that cannot be opened leaves the board in memory for the run, with an error line.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace quorvale {

struct StageTime {
    int stage = 0;
    double seconds = 0.0;
    bool operator==(const StageTime&) const = default;
};

class LocalLeaderboard {
public:
    static constexpr const char* kFileName = "leaderboard.sqlite3";

    // An empty folder keeps the board in memory.
    explicit LocalLeaderboard(const std::filesystem::path& folder);
    ~LocalLeaderboard();
    LocalLeaderboard(const LocalLeaderboard&) = delete;
    LocalLeaderboard& operator=(const LocalLeaderboard&) = delete;

    // Keeps the higher of the stored and the new score. False when it could not be written.
    bool ReportScore(const std::string& leaderboardId, std::int64_t score);
    // Keeps the lower of the stored and the new time for the stage.
    bool ReportStageTime(int stage, double seconds);

    std::optional<std::int64_t> BestScore(const std::string& leaderboardId) const;
    // Stage order.
    std::vector<StageTime> BestTimes() const;

private:
    bool Exec(const char* sql);
    sqlite3* _db = nullptr;
};

}  // namespace quorvale
