/*
 * Converts daily-stage days between their stored UTC text and what the player reads. Text coming
 * in goes through the strict parser, so checking a day and showing it agree on what counts as one;
 * the stage title is built on the shown form.
 */
#include "services/DailyDate.h"

#include "platform/i18n/Translation.h"

#include <fmt/format.h>

#include <chrono>
#include <optional>

namespace quorvale {

namespace {

constexpr const char* kMonths[12] = {TrNoop("Jan"), TrNoop("Feb"), TrNoop("Mar"), TrNoop("Apr"),
                                     TrNoop("May"), TrNoop("Jun"), TrNoop("Jul"), TrNoop("Aug"),
                                     TrNoop("Sep"), TrNoop("Oct"), TrNoop("Nov"), TrNoop("Dec")};

// Shape first, then digits, then the calendar: "2024-02-30" passes the first two and is turned
// down by ok(), while "2024-2-3" already fails on its length.
std::optional<std::chrono::year_month_day> Parse(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    auto number = [&text](std::size_t at, std::size_t length) -> std::optional<int> {
        int value = 0;
        for (std::size_t i = at; i < at + length; ++i) {
            if (text[i] < '0' || text[i] > '9') return std::nullopt;
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    const auto y = number(0, 4), m = number(5, 2), d = number(8, 2);
    if (!y || !m || !d) return std::nullopt;
    const std::chrono::year_month_day day{std::chrono::year(*y), std::chrono::month(static_cast<unsigned>(*m)),
                                          std::chrono::day(static_cast<unsigned>(*d))};
    if (!day.ok()) return std::nullopt;
    return day;
}

}  // namespace

std::string DailyDate::Today() {
    // The clock is cut down to whole days because a calendar date can only be built from a day
    // count.
    const std::chrono::year_month_day day{std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now())};
    return fmt::format("{:04}-{:02}-{:02}", static_cast<int>(day.year()), static_cast<unsigned>(day.month()),
                       static_cast<unsigned>(day.day()));
}

bool DailyDate::IsDay(std::string_view text) { return Parse(text).has_value(); }

std::string DailyDate::Shown(const std::string& day) {
    const auto parsed = Parse(day);
    if (!parsed) return day;
    // Named arguments let a translation swap day and month. "2024-02-03" gives day 3, without a
    // leading zero, and kMonths[1], "Feb".
    return fmt::format(fmt::runtime(Tr("{day} {month}")), fmt::arg("day", static_cast<unsigned>(parsed->day())),
                       fmt::arg("month", Tr(kMonths[static_cast<unsigned>(parsed->month()) - 1])));
}

std::string DailyDate::Title(const std::string& day) { return fmt::format(fmt::runtime(Tr("Daily {}")), Shown(day)); }

}  // namespace quorvale
