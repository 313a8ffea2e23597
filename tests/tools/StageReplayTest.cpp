// Reading the game's replay answer and comparing it with the model's play.
#include "stagemodel/StageReplay.h"
#include "support/StageSketch.h"

#include <gtest/gtest.h>

namespace quorvale::stages {
namespace {

// A corridor: one slide right takes both coins; the second coin is touched 0.65 before its cell.
StageModel Corridor() {
    std::string error;
    auto data = StageDataObject::Decode(test::SketchStage({"######", "#S.CC#", "######"}), error);
    EXPECT_TRUE(data) << error;
    return *StageModel::Build(*data, error);
}

// Builds an answer in the form ParseReplay reads. The outcome, coins, time, x and move result
// vary, while the z of 1, the target and the other fields stay fixed. Strings go in without
// escaping, so they must hold no quotes or backslashes.
std::string Answer(const std::string& outcome, int coins, double time, int x, const std::string& result) {
    return "{\"outcome\": \"" + outcome + "\", \"coins\": " + std::to_string(coins) + ", \"target\": 2, \"time\": " +
           std::to_string(time) + ", \"piece\": [" + std::to_string(x) +
           ", 1.0], \"walls_added\": 2, \"rating\": 3, \"current_stage\": 2, \"moves\": [{\"move\": \"R\", "
           "\"result\": \"" + result + "\"}], \"events\": [], \"sounds\": []}";
}

struct ReplayCase {
    const char* name;
    std::string answer;
    std::vector<std::string> differences;
};

class ReplayCompareTest : public testing::TestWithParam<ReplayCase> {};

TEST_P(ReplayCompareTest, ReportsEachDifference) {
    const StageModel model = Corridor();
    const PlayResult play = Play(model, {Move::Right});
    // The last coin is three cells from the start, so the play lasts 0.2 * 2.35, or 0.47 seconds.
    // The times in the table are written as offsets from that figure, and this check stops the
    // test if the model's timing changes.
    ASSERT_NEAR(play.seconds, 0.2 * (3 - 0.65), 1e-9);
    const auto diffs = CompareReplay(model, play, ParseReplay(GetParam().answer));
    // The counts must agree before the loop, which uses the same index for both lists.
    ASSERT_EQ(diffs.size(), GetParam().differences.size()) << (diffs.empty() ? "" : diffs.front());
    for (std::size_t i = 0; i < diffs.size(); ++i) {
        // Finding the text at position 0 makes this a prefix test, so a case can give just the
        // start of a message. The differences must also come in the order listed.
        EXPECT_EQ(diffs[i].rfind(GetParam().differences[i], 0), 0u) << diffs[i];
    }
}

// The times show the tolerance from both sides: 0.12 over and 0.14 under count as agreement, while
// 0.2 over is reported. Text that is not JSON, or an object without its outcome, must give one
// message and no field-by-field differences.
const ReplayCase kReplays[] = {
    {"Agrees", Answer("cleared", 2, 0.47 + 0.12, 4, "slide"), {}},
    {"FramesWithinTolerance", Answer("cleared", 2, 0.47 - 0.14, 4, "slide"), {}},
    {"TooSlow", Answer("cleared", 2, 0.47 + 0.2, 4, "slide"), {"time: model 0.470 s, game 0.670 s"}},
    {"WrongOutcomeAndCoins", Answer("undecided", 1, 0.47, 4, "slide"), {"outcome: model cleared", "coins: model 2"}},
    {"WrongCell", Answer("cleared", 2, 0.47, 3, "slide"), {"final cell: model (4, 1), game (3, 1)"}},
    {"WrongMoveResult", Answer("cleared", 2, 0.47, 4, "blocked"), {"move 1 (R): model slide, game blocked"}},
    {"NotJson", "quorvale: unknown option --moves", {"the game's output is not a JSON object"}},
    {"MissingOutcome", "{\"coins\": 2}", {"the game's answer lacks a field"}},
};

INSTANTIATE_TEST_SUITE_P(Answers, ReplayCompareTest, testing::ValuesIn(kReplays),
                         [](const testing::TestParamInfo<ReplayCase>& p) { return std::string(p.param.name); });

TEST(StageReplayTest, AMissingGameIsAnError) {
    // The path names no program, so the failure has to come back in the result, with ran false and
    // a reason, and not as an exception.
    const ReplayResult r = RunReplay("/nonexistent/quorvale", {1, std::nullopt, "R", 5.0});
    EXPECT_FALSE(r.ran);
    EXPECT_NE(r.error.find("cannot be run"), std::string::npos) << r.error;
}

}  // namespace
}  // namespace quorvale::stages
