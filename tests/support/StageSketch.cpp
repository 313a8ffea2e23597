/*
 * Turns rows of characters into the JSON text of a stage. One pass over the cells fills parallel
 * lists: Type follows Path entry for entry, and PortalId and PortalLinkId follow PortalPosition,
 * so each push to one needs its partner. WriteSketch saves the result of the overload without
 * links.
 */
#include "support/StageSketch.h"

#include <nlohmann/json.hpp>

#include <fstream>

namespace quorvale::test {

std::string SketchStage(const std::vector<std::string>& rows) { return SketchStage(rows, {}); }

std::string SketchStage(const std::vector<std::string>& rows, const std::map<int, int>& linkOf,
                        std::optional<std::pair<int, int>> startCell) {
    nlohmann::json path = nlohmann::json::array(), type = nlohmann::json::array(), wall = nlohmann::json::array(),
                   coin = nlohmann::json::array(), rock = nlohmann::json::array(),
                   portals = nlohmann::json::array(), ids = nlohmann::json::array(), links = nlohmann::json::array();
    nlohmann::json start = {1, 1, 1};
    const int height = static_cast<int>(rows.size());
    for (int r = 0; r < height; ++r) {
        // The top row has the highest z: with 5 rows, row 0 is z = 4 and row 4 is z = 0.
        const int z = height - 1 - r;
        for (int x = 0; x < static_cast<int>(rows[static_cast<std::size_t>(r)].size()); ++x) {
            const char c = rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(x)];
            const bool numbered = (c >= '1' && c <= '9') || (c >= 'a' && c <= 'i');
            const bool floor = c == '.' || c == 'S' || c == 'C' || c == 'R' || c == 'P' || c == 'Q' || (c >= '1' && c <= '9');
            // A given startCell replaces the 'S' in the picture, which then is plain floor of type
            // 5.
            const bool startHere = startCell ? *startCell == std::pair<int, int>(x, z) : c == 'S';
            if (floor) {
                path.push_back({x, 0, z});
                // The order matters: a start placed on a portal or coin cell gets type 0, not 4 or
                // 3.
                type.push_back(startHere ? 0 : c == 'C' ? 3 : (c == 'P' || c == 'Q' || numbered) ? 4 : 5);
            }
            if (startHere) start = {x, 1, z};
            if (numbered) {
                // '3' and 'c' both give id 3; only the digit also puts floor under the portal.
                const int id = c <= '9' ? c - '0' : c - 'a' + 1;
                const auto link = linkOf.find(id);
                portals.push_back({x, 0, z});
                ids.push_back(id);
                // A numbered portal without an entry in linkOf leads to its own id.
                links.push_back(link == linkOf.end() ? id : link->second);
            }
            if (c == '#') wall.push_back({x, 1, z});
            if (c == 'C') coin.push_back({x, 1, z});
            if (c == 'R') rock.push_back({x, 1, z});
            if (c == 'P' || c == 'Q' || c == 'p' || c == 'q') {
                const bool first = c == 'P' || c == 'p';
                portals.push_back({x, 0, z});
                ids.push_back(first ? 1 : 2);
                links.push_back(first ? 2 : 1);
            }
        }
    }
    // The end is written equal to the start, and MapSize is the number of rows, whatever their
    // width.
    nlohmann::json stage = {{"StartPoint", start}, {"EndPoint", start},  {"Path", path},
                            {"Type", type},        {"Wall", wall},        {"Coin", coin},
                            {"Rock", rock},        {"PortalPosition", portals}, {"PortalId", ids},
                            {"PortalLinkId", links}, {"MapSize", height}};
    return stage.dump();
}

void WriteSketch(const std::filesystem::path& root, int stage, const std::vector<std::string>& rows) {
    std::filesystem::create_directories(root / "Data");
    std::ofstream(root / "Data" / ("Stage_" + std::to_string(stage) + ".json")) << SketchStage(rows);
}

}  // namespace quorvale::test
