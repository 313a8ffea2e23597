#pragma once
// Plays a move sequence through the real game (`quorvale --headless ... --json`) and compares what
// the game reports with what the rule model predicts.
#include "puzzle/model/StageModel.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quorvale::stages {

// Allowed difference between the model's ideal play time and the game's frame-stepped timer:
// about three frames per move, plus a little overall.
inline constexpr double REPLAY_TIME_PER_MOVE = 0.05;
inline constexpr double REPLAY_TIME_OVERALL = 0.1;

struct ReplayRequest {
    std::optional<int> stage;
    std::optional<std::filesystem::path> stageFile;
    std::string moves;
    double timeoutSeconds = 120.0;
};

struct ReplayMove {
    std::string move;
    std::string result;
};

struct ReplayResult {
    // False when the game could not be run or its answer not read; error says why.
    bool ran = false;
    std::string error;
    std::string outcome;
    int coins = 0;
    int target = 0;
    double time = 0.0;
    Cell piece;
    int wallsAdded = 0;
    int rating = 0;
    std::vector<ReplayMove> moves;
};

// Runs the game binary once with the request and reads its JSON answer.
ReplayResult RunReplay(const std::filesystem::path& game, const ReplayRequest& request);

// Reads the game's JSON answer; ran is false with the fault when it is not one.
ReplayResult ParseReplay(const std::string& text);

struct ReplayCheck {
    // Whether the play time is compared (only for a cleared stage is the model's time exact).
    bool compareTime = true;
    // Whether the move results are compared one by one.
    bool compareMoves = true;
};

// The differences between the model's play of the moves and the game's: outcome, coins, final cell,
// move results and play time (within the tolerance). Empty when they agree.
std::vector<std::string> CompareReplay(const StageModel& model, const PlayResult& play, const ReplayResult& game,
                                       const ReplayCheck& check = {});

}  // namespace quorvale::stages
