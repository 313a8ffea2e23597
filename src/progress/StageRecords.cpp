#include "progress/StageRecords.h"

#include "progress/UserData.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace quorvale::StageRecords {

namespace {
std::string Key(const char* pattern, int stage) { return fmt::format(fmt::runtime(pattern), stage); }
}  // namespace

int BestTimeMs(int stage) { return UserData::Store().GetInt(Key(STAGE_BEST_TIME, stage), 0); }

bool RecordClearTime(int stage, float seconds) {
    if (!std::isfinite(seconds) || seconds < 0.0f) return false;
    // At least 1 ms, so a stored best is never mistaken for "no clear yet".
    const double ms = std::max(1.0, std::round(static_cast<double>(seconds) * 1000.0));
    const int value = ms > 2.0e9 ? 2'000'000'000 : static_cast<int>(ms);
    const int best = BestTimeMs(stage);
    if (best > 0 && best <= value) return false;
    PreferenceStore& store = UserData::Store();
    store.SetInt(Key(STAGE_BEST_TIME, stage), value);
    store.Flush();
    return true;
}

std::string FormatTime(int milliseconds) {
    return fmt::format("{}.{:03}", milliseconds / 1000, milliseconds % 1000);
}

bool WasHinted(int stage) { return UserData::Store().GetInt(Key(STAGE_HINTED, stage), 0) == 1; }

void SetHinted(int stage) {
    PreferenceStore& store = UserData::Store();
    store.SetInt(Key(STAGE_HINTED, stage), 1);
    store.Flush();
}

}  // namespace quorvale::StageRecords
