#pragma once
// Stage files drawn as pictures, for tests. Rows run from the top (+z) down; columns from x = 0.
//   #  wall          .  floor          S  start (floor)       C  coin (floor)
//   R  rock (floor)  P  portal id 1 leading to 2               Q  portal id 2 leading to 1
//   p  portal on a cell without floor, id 1 leading to 2       q  the same, id 2 leading to 1
//   ' ' nothing
// With links: '1' … '9' a portal on floor with that id, 'a' … 'i' one without floor (ids 1 … 9),
// each leading to the id the links give it.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quorvale::test {

// The stage as the JSON text of a stage file.
std::string SketchStage(const std::vector<std::string>& rows);
// The same with numbered portals and their links; `start` puts the start on another floor cell (a
// portal's, say) given as (x, z).
std::string SketchStage(const std::vector<std::string>& rows, const std::map<int, int>& links,
                        std::optional<std::pair<int, int>> start = std::nullopt);

// Writes the sketch as <root>/Data/Stage_<stage>.json.
void WriteSketch(const std::filesystem::path& root, int stage, const std::vector<std::string>& rows);

}  // namespace quorvale::test
