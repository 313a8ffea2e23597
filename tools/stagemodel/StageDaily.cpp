/*
 * Maps a calendar day to one puzzle stage. The day's count since 1970 is both the generator's seed
 * and, modulo seven, the row of a table of settings, so no state is kept between calls. DailyStage
 * hands both to Generate and checks the result before giving it out.
 */
#include "stagemodel/StageDaily.h"

#include "puzzle/model/StageChecker.h"

#include <fmt/format.h>

#include <array>
#include <cctype>

namespace quorvale::stages {

std::optional<std::chrono::year_month_day> ParseDay(std::string_view text) {
    // The length test comes first because the separators and digits are then read by fixed
    // position; "2024-3-05" has nine characters and is refused here.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    auto number = [&](std::size_t at, std::size_t length) -> std::optional<int> {
        int value = 0;
        for (std::size_t i = at; i < at + length; ++i) {
            if (!std::isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    const auto y = number(0, 4), m = number(5, 2), d = number(8, 2);
    if (!y || !m || !d || *y < 1970) return std::nullopt;
    const std::chrono::year_month_day day{std::chrono::year(*y), std::chrono::month(static_cast<unsigned>(*m)),
                                          std::chrono::day(static_cast<unsigned>(*d))};
    // Digits alone let impossible days through: 2023-02-29 and month 13 get this far and are
    // refused by ok().
    if (!day.ok()) return std::nullopt;
    return day;
}

std::string DayText(const std::chrono::year_month_day& day) {
    return fmt::format("{:04}-{:02}-{:02}", static_cast<int>(day.year()), static_cast<unsigned>(day.month()),
                       static_cast<unsigned>(day.day()));
}

std::chrono::year_month_day TodayUtc() {
    return std::chrono::year_month_day{std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now())};
}

std::uint32_t DailySeed(const std::chrono::year_month_day& day) {
    return static_cast<std::uint32_t>(std::chrono::sys_days(day).time_since_epoch().count());
}

GeneratorControls DailyControls(const std::chrono::year_month_day& day) {
    // A week of settings from the middle of the shipped set (stages 20 to 45 or so): a day of
    // rocks, a day of portals, a day of both.
    struct Setting {
        int width, height, coins, rocks, portals;
        double difficulty;
    };
    static constexpr std::array<Setting, 7> kWeek{{
        {8, 11, 4, 2, 0, 5.5},
        {8, 11, 4, 0, 2, 5.0},
        {8, 12, 4, 1, 2, 5.5},
        {9, 12, 5, 2, 2, 6.0},
        {8, 11, 4, 1, 0, 5.0},
        {9, 12, 5, 0, 2, 5.5},
        {9, 13, 5, 2, 2, 6.0},
    }};
    // Day 0, 1970-01-01, takes the first row and day 10 the fourth, since 10 % 7 is 3. Each row's
    // portals must stay even, or Generate refuses the controls on that weekday.
    const Setting& s = kWeek[DailySeed(day) % kWeek.size()];
    GeneratorControls c;
    c.width = s.width;
    c.height = s.height;
    c.coins = s.coins;
    c.rocks = s.rocks;
    c.portals = s.portals;
    c.difficulty = s.difficulty;
    c.extraFloor = 0.4;
    c.portalFloor = 0.25;
    c.minMoves = 4;
    c.maxMoves = 10;
    c.maxSeconds = 7.5;
    c.candidates = 6;
    c.attempts = 600;
    return c;
}

std::optional<GeneratedStage> DailyStage(const std::chrono::year_month_day& day, std::string& error) {
    auto stage = Generate(DailySeed(day), DailyControls(day), error);
    if (!stage) return std::nullopt;
    if (!stage->solve.solved) {
        error = "the day's stage has no clear";
        return std::nullopt;
    }
    // Generate checks a board before ApplySolution moves its EndPoint, so this is the first check
    // of the finished data. Only the first fault is reported.
    if (const auto faults = CheckStage(stage->data, "daily"); !faults.empty()) {
        error = faults.front();
        return std::nullopt;
    }
    return stage;
}

}  // namespace quorvale::stages
