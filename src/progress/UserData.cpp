/*
 * Maps each remembered value to a key in one installed PreferenceStore, with a default for a key
 * not yet stored. Getters read the store directly; integer setters go through Write, which flushes
 * after the change. Operations made of several writes open a PreferenceBatch first so that they
 * commit as one. A store should be installed with Open or SetStore before the first access,
 * because Store() otherwise falls back to memory and nothing outlasts the run.
 */
#include "progress/UserData.h"

#include "platform/log/Log.h"
#include "platform/prefs/MemoryPreferenceStore.h"
#include "platform/prefs/SqlitePreferenceStore.h"

#include <random>
#include <system_error>

namespace quorvale {

namespace {

// The static sits inside the function, so it is built on first use and does not depend on the
// order in which other files' statics are initialised.
std::shared_ptr<PreferenceStore>& InstalledStore() {
    static std::shared_ptr<PreferenceStore> store;
    return store;
}

std::function<std::tm()>& Clock() {
    static std::function<std::tm()> clock;
    return clock;
}

std::tm LocalToday() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

// Replaces every "{index}" marker of pattern with value in plain decimal.
std::string Fill(std::string pattern, int index, int value) {
    std::string marker(1, '{');
    marker.append(std::to_string(index)).push_back('}');
    const std::string text = std::to_string(value);
    // The search resumes after the inserted text, so a replacement is never scanned again.
    for (std::size_t at = pattern.find(marker); at != std::string::npos; at = pattern.find(marker, at + text.size()))
        pattern.replace(at, marker.size(), text);
    return pattern;
}

std::string StageKey(const char* pattern, int stage) { return Fill(pattern, 0, stage); }

// The inner call fills {0} and leaves {1} for the outer one: x 3 and z 5 give UNLOCK_STAGE_3_5.
std::string GridKey(int x, int z) { return Fill(Fill(UserData::UNLOCK_STAGE, 0, x), 1, z); }

}  // namespace

void UserData::SetStore(std::shared_ptr<PreferenceStore> store) { InstalledStore() = std::move(store); }

PreferenceStore& UserData::Store() {
    auto& store = InstalledStore();
    if (!store) {
        Log::Error("UserData was used before a preference store was opened; preferences are kept in memory");
        store = std::make_shared<MemoryPreferenceStore>();
    }
    // The reference does not own the store, so do not keep it across a SetStore call.
    return *store;
}

void UserData::Open(const std::filesystem::path& dataDir) {
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    // A folder that cannot be made shows up as a store that cannot be created, logged by the store.
    SetStore(SqlitePreferenceStore::Open(dataDir / "prefs.sqlite3"));
}

void UserData::SetClock(std::function<std::tm()> today) { Clock() = std::move(today); }

// Inside a PreferenceBatch the flush must not commit early; ChooseStage and SetStageStatus rely on
// the batch for that.
void UserData::Write(std::string_view key, int value) {
    PreferenceStore& store = Store();
    store.SetInt(key, value);
    store.Flush();
}

std::string UserData::DayKey(const char* prefix) {
    std::tm today = Clock() ? Clock()() : LocalToday();
    // tm_mon counts from 0 and tm_year from 1900, hence the additions. Nothing is padded: 5 March
    // 2024 turns WIN_STREAK into WIN_STREAK532024.
    return std::string(prefix) + std::to_string(today.tm_mday) + std::to_string(today.tm_mon + 1) +
           std::to_string(today.tm_year + 1900);
}

bool UserData::WontShowRateDialog() { return Store().GetInt(DONT_SHOW_RATE_IT, 0) == 1; }

void UserData::SetWontShowRateDialog(bool value) { Write(DONT_SHOW_RATE_IT, value ? 1 : 0); }

// The clamp applies on reading only; SetCurrentStage stores its value as given.
int UserData::GetCurrentStage() { return ClampStage(Store().GetInt(CURRENT_STAGE, 1)); }

void UserData::SetCurrentStage(int value) { Write(CURRENT_STAGE, value); }

void UserData::ChooseStage(int stage) {
    // This outer batch spans both calls, so the status sweep and the current stage number cannot
    // be stored one without the other.
    PreferenceBatch choice(Store());
    SetStageStatus(stage, StageStatus::Current);
    SetCurrentStage(stage);
}

int UserData::GetStageStatus(int stage) {
    std::string key = StageKey(STAGE_STATUS, stage);
    // Stage 1 is current until a status has been stored for it.
    if (stage == 1 && !Store().HasKey(key)) return 2;
    // A stage with nothing stored reads 0.
    return Store().GetInt(key, 0);
}

void UserData::SetStageStatus(int stage, int value) {
    // The sweep and the final write become durable together, so no crash leaves two current stages or none.
    PreferenceBatch batch(Store());
    // Only the value 2 sweeps. The inner calls pass 1, so the recursion goes one level deep. On an
    // empty store, making stage 5 current finds stage 1 at its implied 2, stores 1 for it, then
    // stores 2 for stage 5; without that stored 1, stage 1 would go on reading as current.
    if (value == 2) {
        for (int s = 1; s <= MAX_STAGE; ++s)
            if (GetStageStatus(s) == 2) SetStageStatus(s, 1);
    }
    Write(StageKey(STAGE_STATUS, stage), value);
}

// An unrated stage reads 1, so SetStageRate stores nothing until it is given 2 or more.
int UserData::GetStageRate(int stage) { return Store().GetInt(StageKey(STAGE_RATE, stage), 1); }

void UserData::SetStageRate(int stage, int value) {
    if (GetStageRate(stage) < value) Write(StageKey(STAGE_RATE, stage), value);
}

int UserData::GetStageIsClear(int stage) { return Store().GetInt(StageKey(STAGE_CLEAR, stage), 0); }

void UserData::SetStageIsClear(int stage) { Write(StageKey(STAGE_CLEAR, stage), 1); }

int UserData::RemoveAds() { return Store().GetInt(REMOVE_ADS, 0); }

void UserData::SetRemoveAds(int value) { Write(REMOVE_ADS, value); }

int UserData::GetSound() { return Store().GetInt(SOUND, 0); }

void UserData::SetSound(int value) { Write(SOUND, value); }

int UserData::GetMusic() { return Store().GetInt(MUSIC, 0); }

void UserData::SetMusic(int value) { Write(MUSIC, value); }

// With nothing stored this reads 1, unlike sound and music, which read 0.
int UserData::GetVibrate() { return Store().GetInt(VIBRATE, 1); }

void UserData::SetVibrate(int value) { Write(VIBRATE, value); }

int UserData::GetNotification() { return Store().GetInt(NOTIFICATION, 0); }

void UserData::SetNotification(int value) { Write(NOTIFICATION, value); }

// A store without a score reads 1500, not 0.
int UserData::Score() { return Store().GetInt(SCORE, 1500); }

void UserData::SetScore(int value) { Write(SCORE, value); }

int UserData::BestScore() { return Store().GetInt(HIGHTSCORE, 0); }

void UserData::SetBestScore(int value) { Write(HIGHTSCORE, value); }

int UserData::PlayTimes() { return Store().GetInt(PLAY_COUNT, 0); }

void UserData::SetPlayTimes(int value) { Write(PLAY_COUNT, value); }

int UserData::GetWinTimes() { return Store().GetInt(WIN, 0); }

// A missing count reads 0, so the first win stores 1.
void UserData::UpdateWinTimes() { Write(WIN, GetWinTimes() + 1); }

int UserData::GetLoseTimes() { return Store().GetInt(LOSE, 0); }

void UserData::UpdateLoseTimes() { Write(LOSE, GetLoseTimes() + 1); }

// The key carries the date, so the count reads 0 again on a new day without any reset. A loss does
// not lower it; wins and losses are counted apart.
int UserData::GetWinStreak() { return Store().GetInt(DayKey(WIN_STREAK), 0); }

void UserData::UpdateWinStreak() { Write(DayKey(WIN_STREAK), GetWinStreak() + 1); }

int UserData::GetLoseStreak() { return Store().GetInt(DayKey(LOSE_STREAK), 0); }

void UserData::UpdateLoseStreak() { Write(DayKey(LOSE_STREAK), GetLoseStreak() + 1); }

std::string UserData::GetNickname() { return Store().GetString(NICKNAME, ""); }

void UserData::SetNickname(std::string_view nickname) {
    PreferenceStore& store = Store();
    store.SetString(NICKNAME, nickname);
    store.Flush();
}

int UserData::GetAvatar() {
    // Tests for the key and not the value, because 0 is itself an avatar that can be drawn.
    // Storing the draw makes later calls return the same one.
    if (!Store().HasKey(AVATAR)) {
        static std::mt19937 engine{std::random_device{}()};
        SetAvatar(std::uniform_int_distribution<int>(0, 11)(engine));
    }
    return Store().GetInt(AVATAR, 0);
}

void UserData::SetAvatar(int idx) { Write(AVATAR, idx); }

int UserData::GetAvatarUpdate() { return Store().GetInt(AVATAR_UPDATE, 0); }

void UserData::SetAvatarUpdate() { Write(AVATAR_UPDATE, 1); }

int UserData::GetUnlockStage(int x, int z) {
    // Answered before the store is asked, so the first cell is open without an entry.
    if (x == 0 && z == 0) return 1;
    return Store().GetInt(GridKey(x, z), 0);
}

void UserData::SetUnlockStage(int x, int z) {
    // A cell that is already open or cleared is left alone; writing 1 would turn a cleared cell
    // back from 2.
    if (z > MAX_STAGE || x > MAX_STAGE || GetUnlockStage(x, z) != 0) return;
    Write(GridKey(x, z), 1);
}

void UserData::SetClearStage(int x, int z) {
    // Only an unlocked cell can become cleared; a locked one stays 0.
    if (GetUnlockStage(x, z) == 1) Write(GridKey(x, z), 2);
}

}  // namespace quorvale
