#pragma once
// Makes stages from a seed: a random line of play is laid out on an empty board (each slide's cells
// become floor, its stopper a wall, a rock or a portal), coins go on the way, some spare floor is
// added, and the solver then measures the result. Of several such boards the one whose difficulty
// is closest to the target wins. The same seed and controls always give the same stage.
#include "puzzle/StageDataObject.h"
#include "puzzle/model/StageSolver.h"

#include <cstdint>
#include <optional>
#include <string>

namespace quorvale::stages {

struct GeneratorControls {
    // The board's rectangle, the wall ring included.
    int width = 7;
    int height = 9;
    int coins = 3;
    int rocks = 0;
    // Portals come in linked pairs, so this is even.
    int portals = 0;
    // The difficulty aimed at (the solver's 0 to 10 score).
    double difficulty = 3.0;
    // Chance that a free cell beside the floor becomes spare floor.
    double extraFloor = 0.3;
    // Chance that a portal stands on floor (which falls once left, walling the portal) instead of on
    // a bare cell.
    double portalFloor = 0.0;
    // Bounds on the fewest moves and on the fastest play time in seconds.
    int minMoves = 2;
    int maxMoves = 12;
    double maxSeconds = 7.5;
    // Boards that pass are compared until this many were found or the attempts run out.
    int candidates = 6;
    int attempts = 300;
    // Every rock and portal must be used by the shortest solution.
    bool requireUse = true;
    // The solver's state limit for one candidate; larger boards are dropped.
    std::size_t stateLimit = 400'000;
};

struct GeneratedStage {
    StageDataObject data;
    SolveResult solve;
    int attempts = 0;
};

// Nothing, with the reason in error, when the controls are impossible or no attempt succeeded.
std::optional<GeneratedStage> Generate(std::uint32_t seed, const GeneratorControls& controls, std::string& error);

// The description's fields that follow from the solution: EndPoint at the solution's last cell.
void ApplySolution(StageDataObject& data, const SolveResult& solve);

}  // namespace quorvale::stages
