#pragma once
// Stage files drawn as pictures, for tests. Rows run from the top (+z) down; columns from x = 0.
//   #  wall          .  floor          S  start (floor)       C  coin (floor)
//   R  rock (floor)  P  portal id 1 leading to 2               Q  portal id 2 leading to 1
//   p  portal on a cell without floor, id 1 leading to 2       q  the same, id 2 leading to 1
//   ' ' nothing
#include <filesystem>
#include <string>
#include <vector>

namespace quorvale::test {

// The stage as the JSON text of a stage file.
std::string SketchStage(const std::vector<std::string>& rows);

// Writes the sketch as <root>/Data/Stage_<stage>.json.
void WriteSketch(const std::filesystem::path& root, int stage, const std::vector<std::string>& rows);

}  // namespace quorvale::test
