// The daily stage from the stage grid in the real binary and window: the grid's entry (by mouse),
// today's stage played with its solution, its clear panel with the time and the day's best, Next
// back to the grid; the entry again by keyboard and gamepad, Home back to the grid; then the
// leaderboard with today's best.
#include "support/Process.h"
#include "support/TempDir.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>

namespace quorvale::test {
namespace {

nlohmann::json ReadState(const std::filesystem::path& file) {
    std::ifstream in(file);
    return nlohmann::json::parse(in, nullptr, false);
}

bool Has(const nlohmann::json& list, const std::string& item) {
    return list.is_array() && std::find(list.begin(), list.end(), item) != list.end();
}

// The texts of the frame last drawn.
const nlohmann::json& Drawn(const nlohmann::json& state) { return state["text"]["drawn"]; }

std::string DrawnStartingWith(const nlohmann::json& state, const std::string& start) {
    for (const auto& text : Drawn(state))
        if (text.get<std::string>().rfind(start, 0) == 0) return text;
    return "";
}

TEST(DailyStageEndToEnd, FromTheGridClearedWithItsBestAndOnTheLeaderboard) {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display";
    TempDir dir;
    const std::chrono::year_month_day today{std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now())};
    const std::string day = fmt::format("{:04}-{:02}-{:02}", static_cast<int>(today.year()),
                                        static_cast<unsigned>(today.month()), static_cast<unsigned>(today.day()));
    static const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::string shown = fmt::format("{} {}", static_cast<unsigned>(today.day()),
                                          kMonths[static_cast<unsigned>(today.month()) - 1]);

    // The stage tool makes the same stage and tells its solution.
    const ProcessResult made = RunProcess({QUORVALE_STAGE_TOOL, "generate", "--daily", day});
    ASSERT_EQ(made.status, 0) << made.err;
    std::smatch found;
    ASSERT_TRUE(std::regex_search(made.err, found, std::regex("solution ([RLUD]+)"))) << made.err;
    const std::string solution = found[1];

    // Each step once the game has come to rest after the one before (the script's settle); `after`
    // plays one a fixed time after the one before instead.
    std::string script;
    double at = 0.0;
    auto then = [&](const std::string& event) {
        script += fmt::format("{:.2f} settle\n0 {}\n", at, event);
        at = 0.0;
    };
    auto after = [&](double seconds, const std::string& event) {
        at += seconds;
        script += fmt::format("{:.2f} {}\n", at, event);
    };
    auto state = [&](const char* name) { then("state " + (dir / name).string()); };
    then("click 375 650");  // Stages on the title
    state("grid.json");
    after(0.0, "screenshot " + (dir / "grid.png").string());
    then("click 375 234");  // Daily stage
    for (const char move : solution) {
        const char* key = move == 'R' ? "Right" : move == 'L' ? "Left" : move == 'U' ? "Up" : "Down";
        then(std::string("key ") + key);
    }
    state("cleared.json");
    after(0.0, "screenshot " + (dir / "clear.png").string());
    then("click 375 490");  // Next
    state("next.json");
    // The keyboard to Your stages (back from the first in the focus order), the pad up to Daily
    // stage; the grid takes its keys a second after it came to rest.
    after(1.0, "key BackTab");
    after(0.2, "key BackTab");
    after(0.2, "pad Up");
    after(0.2, "pad A");
    state("again.json");
    then("click 70 1160");  // Home on the bar
    state("home.json");
    then("click 115 160");  // back to the title
    then("click 375 485");  // Ranking
    state("board.json");
    then("quit");
    std::ofstream(dir / "daily.txt") << script;
    const ProcessResult run = RunProcess({QUORVALE_BINARY, "--data-dir", (dir / "data").string(), "--script",
                                          (dir / "daily.txt").string()});
    ASSERT_EQ(run.status, 0) << run.err;

    const auto grid = ReadState(dir / "grid.json");
    EXPECT_TRUE(Has(grid["panels"], "LevelPanel")) << grid.dump();
    EXPECT_TRUE(Has(Drawn(grid), "Daily stage \u00b7 " + shown)) << grid.dump();

    const auto cleared = ReadState(dir / "cleared.json");
    ASSERT_TRUE(Has(cleared["panels"], "ClearPanel")) << cleared.dump();
    EXPECT_TRUE(Has(Drawn(cleared), "Daily " + shown)) << "named by its day, not a stage number";
    for (const auto& text : Drawn(cleared))
        EXPECT_FALSE(std::regex_match(text.get<std::string>(), std::regex("Stage [0-9]+"))) << text;
    const std::string best = DrawnStartingWith(cleared, "best of the day ");
    std::smatch seconds;
    ASSERT_TRUE(std::regex_search(best, seconds, std::regex("best of the day ([0-9]+\\.[0-9]{3})"))) << cleared.dump();
    EXPECT_TRUE(Has(Drawn(cleared), seconds[1].str())) << "the time shown is the day's best: " << cleared.dump();

    const auto next = ReadState(dir / "next.json");
    EXPECT_TRUE(Has(next["panels"], "LevelPanel")) << next.dump();
    EXPECT_EQ(next["current_stage"], 1) << "a daily clear opens no stage";
    const double time = std::stod(seconds[1].str());
    EXPECT_TRUE(Has(Drawn(next), fmt::format("Daily {} \u00b7 best {:.2f} s", shown, time))) << next.dump();

    const auto again = ReadState(dir / "again.json");
    EXPECT_TRUE(Has(again["panels"], "GamePanel")) << again.dump();
    EXPECT_TRUE(Has(Drawn(again), "Daily " + shown)) << again.dump();
    EXPECT_TRUE(Has(ReadState(dir / "home.json")["panels"], "LevelPanel"));

    const auto board = ReadState(dir / "board.json");
    ASSERT_TRUE(Has(board["overlays"], "leaderboard")) << board.dump();
    EXPECT_TRUE(Has(Drawn(board), "Today, " + shown)) << board.dump();
    EXPECT_TRUE(Has(Drawn(board), fmt::format("{:.2f} s", time))) << board.dump();
}

}  // namespace
}  // namespace quorvale::test
