#pragma once
// The days of the daily stage as the player reads them: a day is kept as "YYYY-MM-DD" (UTC) and
// shown as "26 Dec" in the player's language.
#include <string>
#include <string_view>

namespace quorvale {

class DailyDate {
public:
    // Today in UTC, "YYYY-MM-DD".
    static std::string Today();
    // True for "YYYY-MM-DD" naming a calendar day.
    static bool IsDay(std::string_view text);
    // "26 Dec"; the text itself when it is not a day.
    static std::string Shown(const std::string& day);
    // The daily stage's name in the top bar and on its panels: "Daily 26 Dec".
    static std::string Title(const std::string& day);
};

}  // namespace quorvale
