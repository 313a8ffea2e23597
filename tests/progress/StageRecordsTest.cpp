/*
 * Checks the best clear time and hint mark kept for each stage, using a real SQLite file that the
 * fixture installs in UserData and can reopen to stand for a new run.
 */
#include "progress/StageRecords.h"

#include "platform/prefs/SqlitePreferenceStore.h"
#include "progress/UserData.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <limits>

namespace quorvale {
namespace {

class StageRecordsTest : public testing::Test {
protected:
    void Open() { UserData::SetStore(SqlitePreferenceStore::Open(_dir / "prefs.sqlite3")); }
    void SetUp() override { Open(); }
    void TearDown() override { UserData::SetStore(nullptr); }
    // Members are destroyed after TearDown, so UserData has let go of the store before the folder
    // goes.
    test::TempDir _dir;
};

TEST_F(StageRecordsTest, TheBestIsOnlyLoweredAndKeptAcrossRuns) {
    EXPECT_EQ(StageRecords::BestTimeMs(7), 0);
    struct Clear {
        float seconds;
        bool newBest;
        int best;
    };
    // 12.3456 s is kept as 12346 ms, and 12.346 s comes to the same count, so it is no new best.
    // Zero seconds is kept as 1, since 0 is what a stage without a record reads.
    const Clear clears[] = {{12.3456f, true, 12346}, {13.0f, false, 12346}, {12.346f, false, 12346},
                            {4.03f, true, 4030},     {0.0f, true, 1}};
    for (const Clear& c : clears) {
        EXPECT_EQ(StageRecords::RecordClearTime(7, c.seconds), c.newBest) << c.seconds;
        EXPECT_EQ(StageRecords::BestTimeMs(7), c.best) << c.seconds;
    }
    StageRecords::SetHinted(7);
    // A new run opens the same file.
    UserData::SetStore(nullptr);
    Open();
    EXPECT_EQ(StageRecords::BestTimeMs(7), 1);
    EXPECT_TRUE(StageRecords::WasHinted(7));
    EXPECT_FALSE(StageRecords::WasHinted(8));
    EXPECT_EQ(StageRecords::BestTimeMs(8), 0) << "stages keep their own records";
}

TEST_F(StageRecordsTest, TimesThatAreNoTimeAreRefused) {
    // NaN is false in every ordering comparison, so a check for negative times alone would let it
    // through.
    for (float bad : {-1.0f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()})
        EXPECT_FALSE(StageRecords::RecordClearTime(3, bad));
    EXPECT_EQ(StageRecords::BestTimeMs(3), 0);
}

TEST(StageRecordsFormat, SecondsWithThreeDecimals) {
    struct Case {
        int ms;
        const char* text;
    };
    for (const Case& c : {Case{4030, "4.030"}, Case{1, "0.001"}, Case{65432, "65.432"}, Case{15000, "15.000"}})
        EXPECT_EQ(StageRecords::FormatTime(c.ms), c.text);
}

}  // namespace
}  // namespace quorvale
