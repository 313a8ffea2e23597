#pragma once
// Records of our own beside the stage progress: the best clear time of each stage and whether a
// clear leaned on a hint. Keys of their own; the stage keys of UserData are not touched.
#include <string>

namespace quorvale::StageRecords {

inline constexpr const char* STAGE_BEST_TIME = "STAGE_BEST_TIME_{0}";
inline constexpr const char* STAGE_HINTED = "STAGE_HINTED_{0}";

// The best clear of the stage in milliseconds; 0 when it was never cleared.
int BestTimeMs(int stage);
// Keeps `seconds` as the stage's best when it is the first clear or faster than the best; true
// when it became the best.
bool RecordClearTime(int stage, float seconds);
// "4.030": the seconds of a time in milliseconds, as the result panel and stage grid show it.
std::string FormatTime(int milliseconds);

// The best clears of the player's own stages, by the name they are kept under.
inline constexpr const char* CUSTOM_BEST_TIME = "CUSTOM_BEST_TIME_{0}";
int CustomBestTimeMs(const std::string& name);
bool RecordCustomClearTime(const std::string& name, float seconds);
// A renamed stage keeps its best; a deleted one's is forgotten.
void MoveCustomRecord(const std::string& from, const std::string& to);
void ForgetCustomRecord(const std::string& name);

bool WasHinted(int stage);
void SetHinted(int stage);

}  // namespace quorvale::StageRecords
