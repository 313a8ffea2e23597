#pragma once
// The daily stage: one board for every player on a given UTC day, made by the stage generator from
// a seed that is the day itself, of moderate difficulty (the middle of the shipped stages), and
// proven clearable by the solver before it is given out.
#include "stagemodel/StageGenerator.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace quorvale::stages {

// "YYYY-MM-DD" as a calendar day from 1970 to 9999; nothing when the text is not one.
std::optional<std::chrono::year_month_day> ParseDay(std::string_view text);
std::string DayText(const std::chrono::year_month_day& day);
// Today in UTC.
std::chrono::year_month_day TodayUtc();

// The generator's seed and controls for a day: the seed is the day's number since 1970, and the
// board's size and pieces rotate through a week of moderate settings.
std::uint32_t DailySeed(const std::chrono::year_month_day& day);
GeneratorControls DailyControls(const std::chrono::year_month_day& day);

// The day's stage, solved; nothing, with the reason, only if the generator failed for that day.
std::optional<GeneratedStage> DailyStage(const std::chrono::year_month_day& day, std::string& error);

}  // namespace quorvale::stages
