#pragma once
// The shipped stage set: a manifest of seeds and generator controls from which every stage file is
// made again byte for byte, and the summary table of the set.
#include "stagemodel/StageGenerator.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quorvale::stages {

// One way a generated stage is changed by hand after generation, kept in the manifest.
struct StageEdit {
    enum class Kind { AddWall, RemoveWall, AddFloor, RemoveFloor } kind = Kind::AddWall;
    Cell cell;
};

struct ManifestEntry {
    int stage = 0;
    std::uint32_t seed = 0;
    GeneratorControls controls;
    std::vector<StageEdit> edits;
};

// Reads the manifest: {"stages": [{"stage": 1, "seed": 7, "width": 7, ...}, ...]}. Unknown keys are
// refused so that a misspelt control does not silently fall back to its default.
std::optional<std::vector<ManifestEntry>> ReadManifest(const std::filesystem::path& file, std::string& error);

// Generates the stage of one entry, applies its edits and solves it again; nothing with the reason
// when generation fails or the edited stage no longer checks or solves.
std::optional<GeneratedStage> MakeStage(const ManifestEntry& entry, std::string& error);

// The path of stage n's file under an assets folder: <assets>/Data/Stage_<n>.json.
std::filesystem::path StageFile(const std::filesystem::path& assets, int stage);

struct TableRow {
    int stage = 0;
    int width = 0;
    int depth = 0;
    int coins = 0;
    int rocks = 0;
    int portals = 0;
    SolveResult solve;
};

// The board's extent in cells, walls included.
void MeasureBoard(const StageDataObject& data, int& width, int& depth);

// The markdown table of the set: stage, size, coins, rocks, portals, moves, optimal time, difficulty.
std::string StagesTable(const std::vector<TableRow>& rows);

// The three-star time limit of a stage in seconds: 15, more on the later stages (Rules::StarLimitExtra).
double ThreeStarLimit(int stage);

}  // namespace quorvale::stages
