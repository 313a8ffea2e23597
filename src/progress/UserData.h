#pragma once
// Everything the game remembers between runs, plus three values passed between screens in one run.
#include "core/Stage.h"
#include "platform/prefs/PreferenceStore.h"

#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace quorvale {

// Static operations over the installed preference store. Every operation that writes has made its
// writes durable when it returns; the writes of one operation are committed together.
class UserData {
public:
    static constexpr const char* SCORE = "SCORE";
    static constexpr const char* HIGHTSCORE = "HIGHTSCORE";
    static constexpr const char* PLAY_COUNT = "PLAY_COUNT";
    static constexpr const char* REMOVE_ADS = "REMOVE_ADS";
    static constexpr const char* VIBRATE = "VIBRATE";
    static constexpr const char* SOUND = "SOUND";
    static constexpr const char* MUSIC = "MUSIC";
    static constexpr const char* NOTIFICATION = "NOTIFICATION";
    static constexpr const char* CURRENT_STAGE = "CURRENT_STAGE";
    static constexpr const char* UNLOCK_STAGE = "UNLOCK_STAGE_{0}_{1}";
    static constexpr const char* DONT_SHOW_RATE_IT = "DONT_SHOW_RATE_IT";
    static constexpr const char* WIN = "WIN";
    static constexpr const char* LOSE = "LOSE";
    static constexpr const char* WIN_STREAK = "WIN_STREAK";
    static constexpr const char* LOSE_STREAK = "LOSE_STREAK";
    static constexpr const char* NICKNAME = "NICKNAME";
    static constexpr const char* AVATAR = "AVATAR";
    static constexpr const char* AVATAR_UPDATE = "AVATAR_UPDATE";
    static constexpr const char* STAGE_STATUS = "STAGE_STATUS_{0}";
    static constexpr const char* STAGE_RATE = "STAGE_RATE_{0}";
    static constexpr const char* STAGE_CLEAR = "STAGE_CLEAR_{0}";

    // The number of stages: the status sweep covers 1..MAX_STAGE, and the unlock table's upper bound.
    static constexpr int MAX_STAGE = STAGE_COUNT;

    // Held in memory only, for the current run.
    static inline bool ShowTitle = true;
    static inline float PlayTime = 0.0f;
    static inline int Rating = 1;

    // Installs the store every operation works on; null uninstalls it.
    static void SetStore(std::shared_ptr<PreferenceStore> store);
    // The installed store. Used before one is installed, it installs an in-memory store and logs an error.
    static PreferenceStore& Store();
    // Opens (or creates) dataDir/prefs.sqlite3, creating the folder, and installs it.
    static void Open(const std::filesystem::path& dataDir);
    // Replaces the source of today's date for the per-day keys; null restores the device's local date.
    static void SetClock(std::function<std::tm()> today);

    // Stage progress.
    static bool WontShowRateDialog();
    static void SetWontShowRateDialog(bool value);
    // The stored current stage, read as the nearest stage number when an old or edited store holds
    // one outside 1..MAX_STAGE.
    static int GetCurrentStage();
    static void SetCurrentStage(int value);
    // The stage chosen to play: it becomes the current stage and its status current, in one commit.
    static void ChooseStage(int stage);
    static int GetStageStatus(int stage);
    // With value 2, first lowers every stage that holds 2 to 1, so that one stage is current.
    static void SetStageStatus(int stage, int value);
    static void SetStageStatus(int stage, StageStatus status) { SetStageStatus(stage, static_cast<int>(status)); }
    static int GetStageRate(int stage);
    // Stores value only when it is above the stage's best.
    static void SetStageRate(int stage, int value);
    static int GetStageIsClear(int stage);
    static void SetStageIsClear(int stage);

    // Settings and flags.
    static int RemoveAds();
    static void SetRemoveAds(int value);
    static int GetSound();
    static void SetSound(int value);
    static int GetMusic();
    static void SetMusic(int value);
    static int GetVibrate();
    static void SetVibrate(int value);
    static int GetNotification();
    static void SetNotification(int value);

    // Counters and profile.
    static int Score();
    static void SetScore(int value);
    static int BestScore();
    static void SetBestScore(int value);
    static int PlayTimes();
    static void SetPlayTimes(int value);
    static int GetWinTimes();
    static void UpdateWinTimes();
    static int GetLoseTimes();
    static void UpdateLoseTimes();
    // Wins and losses on today's date, each date under its own key.
    static int GetWinStreak();
    static void UpdateWinStreak();
    static int GetLoseStreak();
    static void UpdateLoseStreak();
    static std::string GetNickname();
    static void SetNickname(std::string_view nickname);
    // The avatar index; the first call draws one from 0..11 and stores it.
    static int GetAvatar();
    static void SetAvatar(int idx);
    static int GetAvatarUpdate();
    static void SetAvatarUpdate();
    // Grid-keyed unlock table: 0 locked, 1 unlocked, 2 cleared; (0, 0) always reads 1.
    static int GetUnlockStage(int x, int z);
    static void SetUnlockStage(int x, int z);
    static void SetClearStage(int x, int z);

private:
    static void Write(std::string_view key, int value);
    static std::string DayKey(const char* prefix);
};

}  // namespace quorvale
