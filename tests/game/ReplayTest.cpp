/*
 * Runs the game's binary headless as a child process with a list of moves and checks the JSON
 * report it prints; the last test calls RunReplay directly. Stages come from a fixture file, a
 * sketch written to a temporary folder, a share code or a day. The exit status is part of the
 * contract: 0 for a stage that was played, won or lost, 1 for a report without a board, and 2 for
 * arguments that are refused.
 */
#include "app/lib/Replay.h"
#include "platform/assets/AssetLoader.h"
#include "support/Process.h"
#include "support/StageSketch.h"
#include "support/TempDir.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <fstream>

namespace quorvale::test {
namespace {

std::string Fixture(int stage) {
    return std::string(QUORVALE_FIXTURES) + "/stages/Data/Stage_" + std::to_string(stage) + ".json";
}

// Adds the common flags, checks the exit status and parses standard output. The status check does
// not end the test, and it prints the child's error text when it fails.
nlohmann::json Replay(const std::vector<std::string>& args, int status = 0) {
    std::vector<std::string> argv{QUORVALE_BINARY, "--headless", "--json"};
    argv.insert(argv.end(), args.begin(), args.end());
    const ProcessResult run = RunProcess(argv);
    EXPECT_EQ(run.status, status) << run.err;
    // With exceptions switched off, output that is not JSON gives a discarded value instead of
    // throwing from the helper.
    return nlohmann::json::parse(run.out, nullptr, false);
}

TEST(Replay, AWholeStageIsClearedThroughTheRealScene) {
    const auto report = Replay({"--stage-file", Fixture(2), "--stage", "2", "--moves", "RU"});
    EXPECT_EQ(report["outcome"], "cleared");
    EXPECT_EQ(report["coins"], 2);
    EXPECT_EQ(report["target"], 2);
    EXPECT_EQ(report["rating"], 3);
    EXPECT_EQ(report["current_stage"], 3);
    EXPECT_EQ(report["piece"], nlohmann::json({2, 3}));
    // The cells the piece has left, written as x and z. It moved off (1, 1) going right and off
    // (2, 1) going up, and both have turned into walls.
    EXPECT_EQ(report["walls_added"], nlohmann::json({{1, 1}, {2, 1}}));
    EXPECT_EQ(report["moves"], nlohmann::json::parse(R"([{"move":"R","result":"slide"},{"move":"U","result":"slide"}])"));
    EXPECT_EQ(report["events"], nlohmann::json({"CLEAR_STAGE_2"}));
    EXPECT_EQ(report["sounds"].front(), "PlayHit");
    // Right: one cell and the rock's two units (0.7 s); up: the second coin two cells on.
    EXPECT_GT(report["time"].get<double>(), 0.9);
    EXPECT_LT(report["time"].get<double>(), 1.2);
}

TEST(Replay, AStageIsLost) {
    // The second move comes within the half second before the loss: it is a blocked turn.
    const auto report = Replay({"--stage-file", Fixture(4), "--stage", "4", "--moves", "RL"});
    EXPECT_EQ(report["outcome"], "lost");
    // Only a clear is rated, so the field is null after a loss, and the current stage does not
    // advance.
    EXPECT_EQ(report["rating"], nullptr);
    EXPECT_EQ(report["current_stage"], 4);
    EXPECT_EQ(report["moves"][1]["result"], "blocked");
    EXPECT_EQ(report["sounds"], nlohmann::json({"PlayLose"}));
}

TEST(Replay, AStageWithoutCoinsHasNoBoard) {
    // It could never be cleared: the checker refuses it, and the game does not play it.
    TempDir dir;
    // The sketch lands in Data/Stage_5.json under the folder, the path that is passed on below.
    WriteSketch(dir.Path(), 5, {"####", "#S.#", "####"});
    // The report is printed, and the run fails, as for a file that does not load.
    const auto report =
        Replay({"--stage-file", (dir / "Data" / "Stage_5.json").string(), "--stage", "5", "--moves", "R"}, 1);
    EXPECT_EQ(report["outcome"], "no-board");
    EXPECT_EQ(report["rating"], nullptr);
}

TEST(Replay, AShareCodeReplaysAndIsKeptInTheDataFolder) {
    TempDir data;
    // Stage 1 of the shipped set, as its code, and its three moves.
    const std::string code = "Q10S220G9S4Y1051G1KTF9SWFP3KV";
    const auto report = Replay({"--play-code", code, "--moves", "RUL", "--data-dir", data.Path().string()});
    EXPECT_EQ(report["outcome"], "cleared");
    // The file is named after the last five characters of the code. The data folder is a temporary
    // one, so the kept stage disappears with the test.
    EXPECT_TRUE(std::filesystem::exists(data.Path() / "stages" / "code FP3KV.json"));
}

TEST(Replay, ABadCodeIsRefusedWithAMessageAndKeepsNothing) {
    TempDir data;
    // The first two codes come from the valid one in the test above: one lacks its final V, the
    // other has W in that place. They must get different messages, since a short code and a wrong
    // one call for different remedies.
    const struct {
        const char* code;
        const char* says;
    } cases[] = {
        {"Q10S220G9S4Y1051G1KTF9SWFP3K", "cut short"},
        {"Q10S220G9S4Y1051G1KTF9SWFP3KW", "damaged"},
        {"hello", "not a stage code"},
        // A board with its coin out of reach: it checks, but cannot be cleared.
        {"Q11P22101P10C0W4244440484G4R50584480888G8R9098840G180DW3R4", "cannot be cleared"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // The process is run directly because a refusal prints no report: standard output must
        // stay empty and the reason goes to the error stream.
        const ProcessResult run = RunProcess(
            {QUORVALE_BINARY, "--headless", "--json", "--play-code", c.code, "--moves", "R", "--data-dir", data.Path().string()});
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find("--play-code: "), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_TRUE(run.out.empty());
    }
    // Checked once after the loop, as all the cases share one data folder.
    EXPECT_FALSE(std::filesystem::exists(data.Path() / "stages")) << "a refused code left something behind";
}

TEST(Replay, TheDailyStageOfAFixedDayReplaysItsSolution) {
    // A given day must always yield the same stage, or this fixed solution would stop clearing it.
    // The second date does not exist in the calendar and is refused like any other bad argument.
    const auto report = Replay({"--daily", "2026-12-26", "--moves", "LULDRU"});
    EXPECT_EQ(report["outcome"], "cleared");
    const ProcessResult bad = RunProcess({QUORVALE_BINARY, "--headless", "--json", "--daily", "2026-02-30", "--moves", "R"});
    EXPECT_EQ(bad.status, 2);
}

TEST(Replay, EagerMovesFollowAnAdjacentPushAtOnce) {
    TempDir dir;
    // The rock at x = 3 touches the piece at x = 2, so moving right is a push that leaves the
    // piece where it is. The left move can then slide to x = 1 without waiting for the rock to
    // come to rest.
    WriteSketch(dir.Path(), 5, {"######", "#C####", "#.SR.#", "######"});
    const auto file = (dir / "Data" / "Stage_5.json").string();
    const auto settled = Replay({"--stage-file", file, "--stage", "5", "--moves", "RL"});
    const auto eager = Replay({"--stage-file", file, "--stage", "5", "--moves", "RL", "--eager"});
    EXPECT_EQ(settled["moves"][0]["result"], "push");
    EXPECT_EQ(eager["moves"][1]["result"], "slide");
    EXPECT_LT(eager["time"].get<double>(), settled["time"].get<double>()) << "eager does not wait for the rock";
}

TEST(Replay, AFileThatDoesNotLoadHasNoBoard) {
    TempDir dir;
    const auto broken = dir / "broken.json";
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // child process opens the file.
    std::ofstream(broken) << "{ not json";
    // The report is printed, and the run fails.
    const auto report = Replay({"--stage-file", broken.string(), "--moves", "R"}, 1);
    EXPECT_EQ(report["outcome"], "no-board");
    // Moves are still listed when there is no board to play them on, each marked as ignored.
    EXPECT_EQ(report["moves"][0]["result"], "ignored");
}

TEST(Replay, ShippedStagesAreFoundByNumber) {
    // The replay below runs in this process, so the root set here is the one it searches for the
    // stage number.
    AssetLoader::SetRoot(std::string(QUORVALE_FIXTURES) + "/stages");
    ReplayOptions options;
    options.stage = 1;
    options.moves = "R";
    const auto report = RunReplay(options);
    EXPECT_EQ(report["outcome"], "cleared");
    EXPECT_EQ(report["current_stage"], 2);
}

}  // namespace
}  // namespace quorvale::test
