/*
 * Keeps best clear times and hint marks as integers in the store that UserData::Store() returns,
 * under keys filled from the header's patterns. Numbered and custom stages differ only in how
 * their key is built; both then pass through RecordBest, which alone decides whether a time is
 * kept. A missing key and a stored 0 both mean no record.
 */
#include "progress/StageRecords.h"

#include "progress/UserData.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace quorvale::StageRecords {

namespace {
std::string Key(const char* pattern, int stage) { return fmt::format(fmt::runtime(pattern), stage); }


std::string CustomKey(const std::string& name) { return fmt::format(fmt::runtime(CUSTOM_BEST_TIME), name); }

// Keeps `seconds` under the key when it beats the best kept there (0: none yet).
bool RecordBest(const std::string& key, float seconds) {
    // NaN, infinity and negative times are refused before the rounding and the cast to int.
    if (!std::isfinite(seconds) || seconds < 0.0f) return false;
    // At least 1 ms, so a stored best is never mistaken for "no clear yet".
    const double ms = std::max(1.0, std::round(static_cast<double>(seconds) * 1000.0));
    // The cap keeps the cast within int's range; 4.0304 seconds becomes 4030, and 0.0002 becomes
    // 1.
    const int value = ms > 2.0e9 ? 2'000'000'000 : static_cast<int>(ms);
    PreferenceStore& store = UserData::Store();
    const int best = store.GetInt(key, 0);
    // A tie is no new best, so an equal time writes nothing.
    if (best > 0 && best <= value) return false;
    store.SetInt(key, value);
    store.Flush();
    return true;
}
}  // namespace

int BestTimeMs(int stage) { return UserData::Store().GetInt(Key(STAGE_BEST_TIME, stage), 0); }

bool RecordClearTime(int stage, float seconds) { return RecordBest(Key(STAGE_BEST_TIME, stage), seconds); }

int CustomBestTimeMs(const std::string& name) { return UserData::Store().GetInt(CustomKey(name), 0); }

bool RecordCustomClearTime(const std::string& name, float seconds) { return RecordBest(CustomKey(name), seconds); }

void MoveCustomRecord(const std::string& from, const std::string& to) {
    PreferenceStore& store = UserData::Store();
    store.SetInt(CustomKey(to), store.GetInt(CustomKey(from), 0));
    // Zero stands for removal, since readers take it as no clear yet.
    store.SetInt(CustomKey(from), 0);
    store.Flush();
}

void ForgetCustomRecord(const std::string& name) {
    UserData::Store().SetInt(CustomKey(name), 0);
    UserData::Store().Flush();
}

std::string FormatTime(int milliseconds) {
    // Minutes are not split off: 65007 gives "65.007".
    return fmt::format("{}.{:03}", milliseconds / 1000, milliseconds % 1000);
}

bool WasHinted(int stage) { return UserData::Store().GetInt(Key(STAGE_HINTED, stage), 0) == 1; }

void SetHinted(int stage) {
    PreferenceStore& store = UserData::Store();
    store.SetInt(Key(STAGE_HINTED, stage), 1);
    store.Flush();
}

}  // namespace quorvale::StageRecords
