/*
 * Pins down what UserData stores and reads back: key names, defaults, limits and how often it
 * flushes. Most tests run over an in-memory store; they act through UserData and then look at the
 * raw keys, or plant raw keys and read them through UserData. The daily counters also depend on a
 * replaceable clock, which is shared state like the store, so the fixture resets both. The last
 * test opens a data folder on disk twice to show that progress outlives a run.
 */
#include "progress/UserData.h"
#include "core/Stage.h"

#include "platform/log/Log.h"
#include "platform/prefs/MemoryPreferenceStore.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <set>

namespace quorvale {
namespace {

// std::tm counts months from 0 and years from 1900, so Date(1, 11, 2024) holds tm_mon 10 and
// tm_year 124. The weekday and the other fields stay zero.
std::tm Date(int day, int month, int year) {
    std::tm date{};
    date.tm_mday = day;
    date.tm_mon = month - 1;
    date.tm_year = year - 1900;
    return date;
}

// UserData over a fresh in-memory store that shows what was written and flushed.
class UserDataTest : public ::testing::Test {
protected:
    void SetUp() override { UserData::SetStore(store); }
    void TearDown() override {
        // Store and clock belong to the whole process, so one left in place would reach the next
        // test.
        UserData::SetStore(nullptr);
        UserData::SetClock(nullptr);
    }
    // Spells the key out by hand, so that a changed key format in UserData fails here.
    std::string StatusKey(int stage) { return "STAGE_STATUS_" + std::to_string(stage); }

    // gtest builds a new fixture for each test, so each starts with an empty store. The test keeps
    // its own share and can inspect the store directly.
    std::shared_ptr<MemoryPreferenceStore> store = std::make_shared<MemoryPreferenceStore>();
};

struct DefaultCase {
    const char* what;
    std::function<int()> read;
    int expected;
};

TEST_F(UserDataTest, AFreshStoreReadsTheDefaultsAndReadingWritesNothing) {
    // Stage 1 reads 2 and grid stage (0, 0) reads 1 without any key. GetAvatar has no row here
    // because its first read stores the value it draws.
    const std::vector<DefaultCase> cases = {
        {"current stage", [] { return UserData::GetCurrentStage(); }, 1},
        {"status of stage 1", [] { return UserData::GetStageStatus(1); }, 2},
        {"status of stage 2", [] { return UserData::GetStageStatus(2); }, 0},
        {"status of the last stage", [] { return UserData::GetStageStatus(STAGE_COUNT); }, 0},
        {"stars of stage 5", [] { return UserData::GetStageRate(5); }, 1},
        {"clear of stage 1", [] { return UserData::GetStageIsClear(1); }, 0},
        {"won't show rate dialog", [] { return int(UserData::WontShowRateDialog()); }, 0},
        {"remove ads", [] { return UserData::RemoveAds(); }, 0},
        {"sound", [] { return UserData::GetSound(); }, 0},
        {"music", [] { return UserData::GetMusic(); }, 0},
        {"vibrate", [] { return UserData::GetVibrate(); }, 1},
        {"notification", [] { return UserData::GetNotification(); }, 0},
        {"score", [] { return UserData::Score(); }, 1500},
        {"best score", [] { return UserData::BestScore(); }, 0},
        {"play times", [] { return UserData::PlayTimes(); }, 0},
        {"wins", [] { return UserData::GetWinTimes(); }, 0},
        {"losses", [] { return UserData::GetLoseTimes(); }, 0},
        {"wins today", [] { return UserData::GetWinStreak(); }, 0},
        {"losses today", [] { return UserData::GetLoseStreak(); }, 0},
        {"avatar updated", [] { return UserData::GetAvatarUpdate(); }, 0},
        {"unlock (0, 0)", [] { return UserData::GetUnlockStage(0, 0); }, 1},
        {"unlock (1, 0)", [] { return UserData::GetUnlockStage(1, 0); }, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(c.read(), c.expected) << c.what;
    EXPECT_EQ(UserData::GetNickname(), "");
    EXPECT_EQ(store->Size(), 0u);
}

struct WriteCase {
    const char* what;
    std::function<void()> write;
    const char* key;
    int stored;
};

// Each operation writes the documented key, leaves nothing pending and flushes once, however many
// values it writes.
TEST_F(UserDataTest, EachWriteLandsUnderItsKeyAndIsFlushedOnce) {
    // The key strings are the saved format, spellings such as HIGHTSCORE included: change one and
    // values already saved under it are no longer found. SetStageStatus(3, 2) writes two values,
    // since it also lowers stage 1 to 1, yet it too must flush once.
    const std::vector<WriteCase> cases = {
        {"SetWontShowRateDialog(true)", [] { UserData::SetWontShowRateDialog(true); }, "DONT_SHOW_RATE_IT", 1},
        {"SetWontShowRateDialog(false)", [] { UserData::SetWontShowRateDialog(false); }, "DONT_SHOW_RATE_IT", 0},
        {"SetCurrentStage", [] { UserData::SetCurrentStage(-4); }, "CURRENT_STAGE", -4},
        {"SetStageStatus(12, 1)", [] { UserData::SetStageStatus(12, 1); }, "STAGE_STATUS_12", 1},
        {"SetStageStatus(3, 2)", [] { UserData::SetStageStatus(3, 2); }, "STAGE_STATUS_3", 2},
        {"SetStageRate", [] { UserData::SetStageRate(7, 3); }, "STAGE_RATE_7", 3},
        {"SetStageIsClear", [] { UserData::SetStageIsClear(81); }, "STAGE_CLEAR_81", 1},
        {"SetRemoveAds", [] { UserData::SetRemoveAds(1); }, "REMOVE_ADS", 1},
        {"SetSound", [] { UserData::SetSound(1); }, "SOUND", 1},
        {"SetMusic", [] { UserData::SetMusic(1); }, "MUSIC", 1},
        {"SetVibrate", [] { UserData::SetVibrate(0); }, "VIBRATE", 0},
        {"SetNotification", [] { UserData::SetNotification(5); }, "NOTIFICATION", 5},
        {"SetScore", [] { UserData::SetScore(2100); }, "SCORE", 2100},
        {"SetBestScore", [] { UserData::SetBestScore(9); }, "HIGHTSCORE", 9},
        {"SetPlayTimes", [] { UserData::SetPlayTimes(33); }, "PLAY_COUNT", 33},
        {"UpdateWinTimes", [] { UserData::UpdateWinTimes(); }, "WIN", 1},
        {"UpdateLoseTimes", [] { UserData::UpdateLoseTimes(); }, "LOSE", 1},
        {"SetAvatar", [] { UserData::SetAvatar(14); }, "AVATAR", 14},
        {"SetAvatarUpdate", [] { UserData::SetAvatarUpdate(); }, "AVATAR_UPDATE", 1},
        {"SetUnlockStage", [] { UserData::SetUnlockStage(-5, 12); }, "UNLOCK_STAGE_-5_12", 1},
    };
    for (const auto& c : cases) {
        // A store for each case makes the flush count start at 0 and keeps one case's statuses out
        // of the next.
        store = std::make_shared<MemoryPreferenceStore>();
        UserData::SetStore(store);
        c.write();
        // No case stores -99, so a missing key cannot pass for a stored 0.
        EXPECT_EQ(store->GetInt(c.key, -99), c.stored) << c.what;
        EXPECT_EQ(store->PendingWrites(), 0) << c.what;
        EXPECT_EQ(store->FlushCount(), 1) << c.what;
    }
}

TEST_F(UserDataTest, NicknameIsStoredAsText) {
    UserData::SetNickname("Zoë");
    EXPECT_EQ(store->GetString("NICKNAME", ""), "Zoë");
    EXPECT_EQ(store->PendingWrites(), 0);
    EXPECT_EQ(UserData::GetNickname(), "Zoë");
}

struct SweepCase {
    // Becomes part of the gtest name, so it must be unique in the suite and hold only letters and
    // digits.
    const char* name;
    std::map<int, int> before;  // stored statuses; stages not listed have no key
    int stage;
    int value;
    // Every status key that may exist afterwards; a stage not listed must have none.
    std::map<int, int> after;
};

class StageStatusSweepTest : public UserDataTest, public ::testing::WithParamInterface<SweepCase> {};

TEST_P(StageStatusSweepTest, LeavesExactlyTheExpectedStatuses) {
    const SweepCase& c = GetParam();
    // The statuses go straight into the store, because SetStageStatus would already sweep while
    // they were being set up.
    for (auto [stage, status] : c.before) store->SetInt(StatusKey(stage), status);
    // Clears the pending count, so the check at the end sees only what SetStageStatus left.
    store->Flush();

    UserData::SetStageStatus(c.stage, c.value);

    // Runs from 0 to one past the last stage, to catch a sweep that writes outside the valid
    // range.
    for (int stage = 0; stage <= UserData::MAX_STAGE + 1; ++stage) {
        auto expected = c.after.find(stage);
        if (expected == c.after.end()) {
            EXPECT_FALSE(store->HasKey(StatusKey(stage))) << "stage " << stage;
        } else {
            EXPECT_EQ(store->GetInt(StatusKey(stage), -1), expected->second) << "stage " << stage;
        }
    }
    EXPECT_EQ(store->PendingWrites(), 0);
}

// Status 0 is locked, 1 open and 2 current. Only writing 2 sweeps: from {1: 1, 5: 2, 6: 1}, making
// stage 6 current lowers 5 to 1 and leaves 1 alone. Writing 0 or 1 changes the named stage and
// nothing else, even if that leaves no current stage or another one current.
INSTANTIATE_TEST_SUITE_P(
    Cases, StageStatusSweepTest,
    ::testing::Values(
        // Stage 1's implicit current status is lowered and so gets a key.
        SweepCase{"FreshInstall", {}, 3, 2, {{1, 1}, {3, 2}}},
        SweepCase{"StageAlreadyCurrent", {{1, 1}, {2, 1}, {4, 2}}, 4, 2, {{1, 1}, {2, 1}, {4, 2}}},
        SweepCase{"OpenStageBecomesCurrent", {{1, 1}, {5, 2}, {6, 1}}, 6, 2, {{1, 1}, {5, 1}, {6, 2}}},
        SweepCase{"LastStageIsSwept", {{1, 1}, {STAGE_COUNT, 2}}, 10, 2, {{1, 1}, {STAGE_COUNT, 1}, {10, 2}}},
        SweepCase{"EveryCurrentStageIsLowered", {{1, 2}, {9, 2}, {40, 2}}, 4, 2, {{1, 1}, {9, 1}, {40, 1}, {4, 2}}},
        SweepCase{"OpeningTouchesNothingElse", {}, 5, 1, {{5, 1}}},
        SweepCase{"LockingTouchesNothingElse", {{1, 1}, {7, 2}, {8, 1}}, 7, 0, {{1, 1}, {7, 0}, {8, 1}}},
        SweepCase{"ValueOneLeavesTheCurrentStage", {{1, 1}, {7, 2}}, 3, 1, {{1, 1}, {3, 1}, {7, 2}}}),
    [](const ::testing::TestParamInfo<SweepCase>& caseInfo) { return std::string(caseInfo.param.name); });

TEST_F(UserDataTest, ChoosingAStageIsOneCommitOfItsStatusAndTheCurrentStage) {
    UserData::SetStageStatus(4, 2);
    // The setup call has flushed already, so only the difference counts. ChooseStage(9) then
    // changes three values in one flush: stage 4 to 1, stage 9 to 2 and the current stage to 9.
    const int flushes = store->FlushCount();
    UserData::ChooseStage(9);
    EXPECT_EQ(store->FlushCount(), flushes + 1) << "a kill between two commits would leave them apart";
    EXPECT_EQ(UserData::GetCurrentStage(), 9);
    EXPECT_EQ(UserData::GetStageStatus(9), 2);
    EXPECT_EQ(UserData::GetStageStatus(4), 1) << "one stage is current";
}

TEST_F(UserDataTest, StageOneIsCurrentOnlyUntilItsStatusIsStored) {
    EXPECT_EQ(UserData::GetStageStatus(1), 2);
    UserData::SetStageStatus(1, 0);
    EXPECT_EQ(UserData::GetStageStatus(1), 0);
    // The sweep lowers stages that read 2. Stage 1 now has a stored 0, so it stays locked and is
    // not raised to 1.
    UserData::SetStageStatus(3, 2);
    EXPECT_EQ(UserData::GetStageStatus(1), 0);
    EXPECT_EQ(UserData::GetStageStatus(3), 2);
}

TEST_F(UserDataTest, AStoredCurrentStageOutsideTheSetReadsAsTheNearestStage) {
    for (const auto& [stored, read] : {std::pair{STAGE_COUNT + 1, STAGE_COUNT}, {5000, STAGE_COUNT}, {0, 1}, {-7, 1}, {40, 40}}) {
        // The limits apply on reading: SetCurrentStage stores even -4 as given, so the getter has
        // to bring it into range.
        store->SetInt("CURRENT_STAGE", stored);
        EXPECT_EQ(UserData::GetCurrentStage(), read) << "stored " << stored;
    }
}

struct RateCase {
    const char* name;
    std::vector<int> writes;
    int reads;
    // Whether the rate key exists once all the writes are done.
    bool stored;
};

class StageRateTest : public UserDataTest, public ::testing::WithParamInterface<RateCase> {};

TEST_P(StageRateTest, OnlyEverRises) {
    // Each write is compared with what the stage reads now, which is 1 without a key. So {0, -4}
    // stores nothing, while {2, 2, 1} stores the first 2 and keeps it.
    for (int value : GetParam().writes) UserData::SetStageRate(5, value);
    EXPECT_EQ(UserData::GetStageRate(5), GetParam().reads);
    EXPECT_EQ(store->HasKey("STAGE_RATE_5"), GetParam().stored);
    EXPECT_EQ(store->PendingWrites(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, StageRateTest,
                         ::testing::Values(RateCase{"LowerAfterHigherKeepsHigher", {3, 2}, 3, true},
                                           RateCase{"RisesStepByStep", {2, 3}, 3, true},
                                           RateCase{"OneOnAFreshStageWritesNothing", {1}, 1, false},
                                           RateCase{"BelowTheDefaultWritesNothing", {0, -4}, 1, false},
                                           RateCase{"EqualWriteChangesNothing", {2, 2, 1}, 2, true}),
                         [](const ::testing::TestParamInfo<RateCase>& caseInfo) { return std::string(caseInfo.param.name); });

TEST_F(UserDataTest, WontShowRateDialogOnlyForAStoredOne) {
    // Only exactly 1 counts. A test for non-zero would also accept 2, -1 and 11.
    const std::vector<std::pair<int, bool>> cases = {{0, false}, {1, true}, {2, false}, {-1, false}, {11, false}};
    for (auto [stored, expected] : cases) {
        store->SetInt("DONT_SHOW_RATE_IT", stored);
        EXPECT_EQ(UserData::WontShowRateDialog(), expected) << "stored " << stored;
    }
}

TEST_F(UserDataTest, DatesWhoseDigitsRunTogetherShareOneDailyCounter) {
    UserData::SetClock([] { return Date(1, 11, 2024); });
    UserData::UpdateWinStreak();
    UserData::UpdateWinStreak();
    // Day, month and year are joined without separators: 1 November and 11 January 2024 both give
    // 1112024, so this win is the third under one key. 12 January gives 1212024 and starts at 0.
    UserData::SetClock([] { return Date(11, 1, 2024); });
    EXPECT_EQ(UserData::GetWinStreak(), 2);
    UserData::UpdateWinStreak();
    EXPECT_EQ(store->GetInt("WIN_STREAK1112024", 0), 3);
    UserData::SetClock([] { return Date(12, 1, 2024); });
    EXPECT_EQ(UserData::GetWinStreak(), 0);
}

TEST_F(UserDataTest, DailyCountersUseDayMonthYearWithoutLeadingZeros) {
    UserData::SetClock([] { return Date(5, 3, 2024); });
    UserData::UpdateLoseStreak();
    // Day 5, month 3 and 2024 join to 532024. Padding to 05032024 would name another key and lose
    // the count saved so far.
    EXPECT_EQ(store->GetInt("LOSE_STREAK532024", 0), 1);
    UserData::SetClock([] { return Date(31, 12, 1999); });
    UserData::UpdateWinStreak();
    EXPECT_EQ(store->GetInt("WIN_STREAK31121999", 0), 1);
}

TEST_F(UserDataTest, DailyAndTotalCountersAreIndependent) {
    UserData::SetClock([] { return Date(2, 6, 2025); });
    for (int i = 0; i < 3; ++i) UserData::UpdateLoseTimes();
    UserData::UpdateWinTimes();
    UserData::UpdateLoseStreak();
    UserData::UpdateLoseStreak();
    EXPECT_EQ(UserData::GetLoseStreak(), 2);
    EXPECT_EQ(UserData::GetLoseTimes(), 3);
    EXPECT_EQ(UserData::GetWinStreak(), 0);
    EXPECT_EQ(UserData::GetWinTimes(), 1);
    // A day later the daily key is a new one and reads 0, while the total has no date in its key
    // and stays at 3.
    UserData::SetClock([] { return Date(3, 6, 2025); });
    EXPECT_EQ(UserData::GetLoseStreak(), 0);
    EXPECT_EQ(UserData::GetLoseTimes(), 3);
}

// The default clock is the device's local date, which differs from the UTC date in a zone chosen
// for the current hour.
TEST_F(UserDataTest, DailyCountersFollowTheLocalDate) {
    const char* saved = std::getenv("TZ");
    // Copied because setenv may invalidate the pointer getenv returned.
    std::string savedZone = saved != nullptr ? saved : "";
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    // POSIX zone signs run backwards: QRV-13 is 13 hours ahead of UTC and QRV+12 is 12 hours
    // behind. At 12:00 UTC the first reads 01:00 the next day; at 11:59 the second reads 23:59 the
    // day before.
    setenv("TZ", utc.tm_hour >= 12 ? "QRV-13" : "QRV+12", 1);
    // localtime_r need not reread TZ by itself, so tzset must follow each change.
    tzset();

    std::tm before{};
    localtime_r(&now, &before);
    UserData::UpdateWinStreak();
    // Midnight may pass during the update, so the date is taken on both sides of it and either key
    // is accepted.
    std::time_t after = std::time(nullptr);
    std::tm local{};
    localtime_r(&after, &local);

    // The zone is put back before the assertions, because a failing ASSERT returns at once and
    // would leave it changed for later tests.
    if (saved != nullptr) {
        setenv("TZ", savedZone.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();

    auto key = [](const std::tm& date) {
        return "WIN_STREAK" + std::to_string(date.tm_mday) + std::to_string(date.tm_mon + 1) +
               std::to_string(date.tm_year + 1900);
    };
    // Guards the test itself: with equal dates, a clock running on UTC would pass too.
    ASSERT_NE(key(before), key(utc));
    EXPECT_TRUE(store->GetInt(key(before), 0) == 1 || store->GetInt(key(local), 0) == 1);
}

TEST_F(UserDataTest, TheAvatarIsDrawnOnceAndThenKept) {
    int first = UserData::GetAvatar();
    EXPECT_GE(first, 0);
    EXPECT_LE(first, 11);
    EXPECT_EQ(store->GetInt("AVATAR", -1), first);
    EXPECT_EQ(store->PendingWrites(), 0);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(UserData::GetAvatar(), first);
    // The one flush is from the draw, so the later reads wrote nothing.
    EXPECT_EQ(store->FlushCount(), 1);

    // The setter is not held to the drawn range of 0 to 11.
    UserData::SetAvatar(40);
    EXPECT_EQ(UserData::GetAvatar(), 40);
}

TEST_F(UserDataTest, TheDrawnAvatarCoversZeroToEleven) {
    std::set<int> seen;
    for (int i = 0; i < 600; ++i) {
        // A stored avatar is kept, so each draw needs an empty store. If the twelve values are
        // equally likely, 600 draws miss one with a chance far below one in a billion.
        UserData::SetStore(std::make_shared<MemoryPreferenceStore>());
        seen.insert(UserData::GetAvatar());
    }
    std::set<int> all;
    for (int i = 0; i <= 11; ++i) all.insert(i);
    EXPECT_EQ(seen, all);
}

struct UnlockCase {
    int x;
    int z;
    bool stores;
};

TEST_F(UserDataTest, SetUnlockStageHasOnlyUpperBounds) {
    constexpr int kPast = STAGE_COUNT + 1;
    // STAGE_COUNT itself is accepted and one more in either coordinate is refused, while negatives
    // are stored. (0, 0) already reads 1, so unlocking it writes no key.
    const std::vector<UnlockCase> cases = {
        {kPast, 1, false}, {1, kPast, false}, {kPast, kPast, false}, {STAGE_COUNT, STAGE_COUNT, true}, {0, STAGE_COUNT, true},
        {-5, -200, true}, {3, 0, true},  {0, 0, false},
    };
    for (const auto& c : cases) {
        std::string key = "UNLOCK_STAGE_" + std::to_string(c.x) + "_" + std::to_string(c.z);
        UserData::SetUnlockStage(c.x, c.z);
        EXPECT_EQ(store->HasKey(key), c.stores) << c.x << ", " << c.z;
        EXPECT_EQ(UserData::GetUnlockStage(c.x, c.z), c.stores || (c.x == 0 && c.z == 0) ? 1 : 0) << c.x << ", " << c.z;
    }
}

TEST_F(UserDataTest, OnlyAnUnlockedGridStageCanBeCleared) {
    // Clearing takes a grid stage from 1 to 2. This one is still locked at 0, so the call changes
    // nothing.
    UserData::SetClearStage(4, 4);
    EXPECT_EQ(UserData::GetUnlockStage(4, 4), 0);

    UserData::SetUnlockStage(4, 4);
    UserData::SetClearStage(4, 4);
    EXPECT_EQ(UserData::GetUnlockStage(4, 4), 2);
    UserData::SetUnlockStage(4, 4);
    UserData::SetClearStage(4, 4);
    EXPECT_EQ(UserData::GetUnlockStage(4, 4), 2);

    // (0, 0) reads 1 whatever its key holds.
    UserData::SetClearStage(0, 0);
    // (0, 0) counts as unlocked without a key, so clearing it does store 2, though the getter goes
    // on returning 1.
    EXPECT_EQ(store->GetInt("UNLOCK_STAGE_0_0", 0), 2);
    EXPECT_EQ(UserData::GetUnlockStage(0, 0), 1);
}

TEST_F(UserDataTest, UseBeforeAStoreIsOpenedIsLoggedAndKeptInMemory) {
    UserData::SetStore(nullptr);
    LogCapture capture;
    UserData::SetSound(1);
    EXPECT_EQ(UserData::GetSound(), 1);
    // Two calls without a store log one error between them.
    EXPECT_EQ(capture.Count(LogLevel::Error), 1);
}

TEST(UserDataOpenTest, ProgressIsKeptInTheDataFolderAcrossRuns) {
    test::TempDir dir;
    // Neither folder level is made here, so opening has to create both.
    const auto dataDir = dir / "nested" / "quorvale";
    LogCapture capture;
    UserData::Open(dataDir);
    UserData::SetStageStatus(6, 2);
    UserData::SetCurrentStage(6);
    UserData::SetStageRate(5, 3);
    UserData::SetStageIsClear(5);
    UserData::SetMusic(1);
    UserData::SetNickname("Ada");
    // Dropping the store makes the second Open read everything back from the file.
    UserData::SetStore(nullptr);

    EXPECT_TRUE(std::filesystem::is_regular_file(dataDir / "prefs.sqlite3"));
    UserData::Open(dataDir);
    EXPECT_EQ(UserData::GetCurrentStage(), 6);
    // Stage 1 was never set directly: making stage 6 current lowered its implicit 2 and saved the
    // 1.
    EXPECT_EQ(UserData::GetStageStatus(1), 1);
    EXPECT_EQ(UserData::GetStageStatus(6), 2);
    EXPECT_EQ(UserData::GetStageRate(5), 3);
    EXPECT_EQ(UserData::GetStageIsClear(5), 1);
    EXPECT_EQ(UserData::GetMusic(), 1);
    EXPECT_EQ(UserData::GetNickname(), "Ada");
    // There is no fixture here to reset the store, so the test lets go of it before its folder is
    // destroyed.
    UserData::SetStore(nullptr);
    EXPECT_EQ(capture.Count(LogLevel::Error), 0);
}

}  // namespace
}  // namespace quorvale
