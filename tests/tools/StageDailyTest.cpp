// The daily stage: the same board for a given day on every machine, proven clearable and of
// moderate difficulty; a different day gives a different board.
#include "puzzle/StageCode.h"
#include "puzzle/model/StageChecker.h"
#include "stagemodel/StageDaily.h"

#include <gtest/gtest.h>

namespace quorvale::stages {
namespace {

TEST(DailyStage, AFixedDayAlwaysGivesTheSameProvenModerateStage) {
    const auto day = ParseDay("2026-12-26");
    ASSERT_TRUE(day);
    std::string error;
    const auto first = DailyStage(*day, error);
    ASSERT_TRUE(first) << error;
    const auto again = DailyStage(*day, error);
    ASSERT_TRUE(again) << error;
    EXPECT_EQ(first->data, again->data);
    // Pinned by its share code: a change to the generator or the day's settings shows here.
    EXPECT_EQ(EncodeStageCode(first->data, error), "Q11R2218E7ZF5ZX77K8MW7EJ1J4GD1BKMXX7QQMXYKTQMYKTFAPNXAGAME1D");
    EXPECT_EQ(CheckStage(first->data, "daily"), std::vector<std::string>{});
    EXPECT_TRUE(first->solve.solved);
    EXPECT_GE(first->solve.difficulty, 4.0);
    EXPECT_LE(first->solve.difficulty, 7.0);
    EXPECT_GE(first->solve.moves, 4);

    const auto next = DailyStage(*ParseDay("2026-12-27"), error);
    ASSERT_TRUE(next) << error;
    EXPECT_NE(next->data, first->data);
}

TEST(DailyStage, OnlyRealDaysAreRead) {
    for (const char* bad : {"", "2026-1-26", "2026-02-30", "2026-13-01", "1969-12-31", "20261226", "2026-12-2x", "2026/12/26"})
        EXPECT_FALSE(ParseDay(bad)) << bad;
    EXPECT_TRUE(ParseDay("2028-02-29"));
    EXPECT_EQ(DayText(*ParseDay("2027-03-04")), "2027-03-04");
}

}  // namespace
}  // namespace quorvale::stages
