/*
 * Checks a stage description against the rules the board needs and lists what is wrong in plain
 * text; it also reads stage files for that check. CheckStage first looks at each point by itself,
 * then gathers floor, wall and portal cells into sets, and uses those to test what stands on what
 * and whether the board is enclosed. It goes on after a fault, so one call can report many, and an
 * empty list means the stage passed. CheckStageFile joins the reading and the checking.
 */
#include "puzzle/model/StageChecker.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <fstream>
#include <set>
#include <system_error>
#include <unordered_set>

namespace quorvale::stages {

namespace {

// Refuses fractions, infinities and NaN: -3 passes, 2.5 does not. Below 1.0e7 a float still holds
// each whole number exactly, so adding 1 to reach a neighbour gives the exact key of that cell.
bool WholeNumber(float v) { return std::isfinite(v) && std::floor(v) == v && std::fabs(v) < 1.0e7f; }

// Cells are keyed by their exact x and z, the way the game matches them.
struct Key {
    float x;
    float z;
    // Orders by x, then by z, as std::set needs. Height is left out, so a coin at height 1 matches
    // the floor at height 0 beneath it.
    friend bool operator<(const Key& a, const Key& b) { return a.x < b.x || (a.x == b.x && a.z < b.z); }
};
Key KeyOf(const Position& p) { return {p.x, p.z}; }

std::string CellText(const Position& p) { return fmt::format("({}, {})", p.x, p.z); }
std::string PointText(const Position& p) { return fmt::format("({}, {}, {})", p.x, p.y, p.z); }

}  // namespace

// The order of the checks matters to ProveStage, which shows only the first fault.
std::vector<std::string> CheckStage(const StageDataObject& data, std::string_view file) {
    std::vector<std::string> faults;
    auto fault = [&](std::string text) { faults.push_back(fmt::format("{}: {}", file, text)); };

    // Heights and whole-number cells.
    const struct {
        // Points into data, so the table copies no list and is good only during this call.
        const std::vector<Position>* list;
        const char* what;
        float height;
    } lists[] = {{&data.Path, "Path cell", 0.0f},     {&data.Wall, "wall", 1.0f},
                 {&data.Coin, "coin", 1.0f},          {&data.Rock, "rock", 1.0f},
                 {&data.PortalPosition, "portal", 0.0f}};
    auto checkPoint = [&](const Position& p, const char* what, float height) {
        if (!WholeNumber(p.x) || !WholeNumber(p.z)) {
            fault(fmt::format("{} at {} is not on a whole-number cell", what, PointText(p)));
        }
        // Tested apart from the cell, so one point can earn two faults. Exact comparison works
        // because the wanted heights, 0 and 1, are exact as floats.
        if (p.y != height) fault(fmt::format("{} at {} has height {}, not {}", what, CellText(p), p.y, height));
    };
    checkPoint(data.StartPoint, "start", 1.0f);
    for (const auto& l : lists) {
        for (const Position& p : *l.list) checkPoint(p, l.what, l.height);
    }

    // Near the origin: one message for the cell farthest out.
    {
        const Position* farthest = nullptr;
        float distance = MAX_CELL_DISTANCE;
        auto consider = [&](const Position& p) {
            // The larger of the two offsets counts, not the straight line: (3, -8) is 8 cells out.
            const float d = std::max(std::fabs(p.x), std::fabs(p.z));
            // Written as a negated <= so that a NaN distance also counts as too far. Equal
            // distances keep the point found first.
            if (!(d <= distance)) {
                distance = std::isfinite(d) ? d : std::numeric_limits<float>::infinity();
                farthest = &p;
            }
        };
        consider(data.StartPoint);
        for (const auto& l : lists)
            for (const Position& p : *l.list) consider(p);
        if (farthest != nullptr) {
            fault(fmt::format("the board reaches {}, more than {} cells from the origin, where swipes are not "
                              "read reliably; move it nearer",
                              CellText(*farthest), MAX_CELL_DISTANCE));
        }
    }

    // Floor: each cell once, none under a listed wall.
    std::set<Key> floor, walls, portals, rocks;
    // Walls must be gathered before the Path loop, which looks each floor cell up among them. A
    // wall listed twice simply collapses into one here and is no fault.
    for (const Position& p : data.Wall) walls.insert(KeyOf(p));
    for (const Position& p : data.PortalPosition) portals.insert(KeyOf(p));
    for (const Position& p : data.Path) {
        if (!floor.insert(KeyOf(p)).second) fault(fmt::format("Path cell {} is listed twice", CellText(p)));
        if (walls.count(KeyOf(p))) fault(fmt::format("Path cell {} also holds a wall", CellText(p)));
    }
    // Type gives the kind of the Path cell at the same index, so the two lists must be equally
    // long.
    if (data.Type.size() != data.Path.size()) {
        fault(fmt::format("Type has {} entries for {} Path cells", data.Type.size(), data.Path.size()));
    }

    // Start, coins and rocks stand on floor.
    if (!floor.count(KeyOf(data.StartPoint))) {
        fault(fmt::format("start at {} is not a Path cell", CellText(data.StartPoint)));
    }
    if (data.Coin.empty()) fault("there are no coins, so the stage can never be cleared");
    for (const Position& p : data.Coin) {
        if (!floor.count(KeyOf(p))) fault(fmt::format("coin at {} is not on a Path cell", CellText(p)));
        if (SameCell(p, data.StartPoint)) {
            fault(fmt::format("coin at {} is on the start cell and is taken before play opens", CellText(p)));
        }
    }
    for (const Position& p : data.Rock) {
        if (!floor.count(KeyOf(p))) fault(fmt::format("rock at {} is not on a Path cell", CellText(p)));
        // The rocks set serves only to find a second rock on the same cell.
        if (!rocks.insert(KeyOf(p)).second) fault(fmt::format("rock at {} shares its cell with another rock", CellText(p)));
        if (SameCell(p, data.StartPoint)) fault(fmt::format("rock at {} is on the start cell", CellText(p)));
    }

    // Portals: one identifier and one link each, links that name a portal.
    const std::size_t count = data.PortalPosition.size();
    if (data.PortalId.size() != count) {
        fault(fmt::format("PortalId has {} entries for {} portals", data.PortalId.size(), count));
    }
    if (data.PortalLinkId.size() != count) {
        fault(fmt::format("PortalLinkId has {} entries for {} portals", data.PortalLinkId.size(), count));
    }
    // Takes no more ids than there are portals and no more than are listed, so a wrong length,
    // already reported above, cannot run past the end. With 3 portals and 5 ids, only the first 3
    // count as link targets.
    std::unordered_set<int> ids(data.PortalId.begin(),
                                data.PortalId.begin() + static_cast<std::ptrdiff_t>(std::min(count, data.PortalId.size())));
    // Stops at the shorter of the two lists for the same reason. A portal that leads to its own id
    // passes.
    for (std::size_t i = 0; i < count && i < data.PortalLinkId.size(); ++i) {
        if (!ids.count(data.PortalLinkId[i])) {
            fault(fmt::format("portal at {} leads to id {}, which no portal has",
                              CellText(data.PortalPosition[i]), data.PortalLinkId[i]));
        }
    }

    // Enclosure: every neighbour of a floor cell is floor, a portal or a wall. Each open neighbour
    // is reported once, with the first floor cell found beside it.
    std::set<Key> reported;
    for (const Position& p : data.Path) {
        // Already reported above, and its neighbours would not match the keys of whole-number
        // cells.
        if (!WholeNumber(p.x) || !WholeNumber(p.z)) continue;
        // Only the four sides count; corners may stay open. A lone floor cell at (1, 1) needs (2,
        // 1), (0, 1), (1, 2) and (1, 0) filled.
        const float steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        for (const auto& s : steps) {
            const Key n{p.x + s[0], p.z + s[1]};
            if (floor.count(n) || portals.count(n) || walls.count(n)) continue;
            if (!reported.insert(n).second) continue;
            fault(fmt::format("cell ({}, {}) beside floor cell {} holds no wall", n.x, n.z, CellText(p)));
        }
    }
    // A portal stands inside the walls too, or the piece it carries there is stuck outside them.
    for (const Position& p : data.PortalPosition) {
        if (!WholeNumber(p.x) || !WholeNumber(p.z)) continue;
        const float steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        for (const auto& s : steps) {
            const Key n{p.x + s[0], p.z + s[1]};
            if (floor.count(n) || portals.count(n) || walls.count(n)) continue;
            // Shares its set with the floor loop, so a gap beside both a floor cell and a portal
            // is reported once, for the floor cell.
            if (!reported.insert(n).second) continue;
            fault(fmt::format("portal at {} lies outside the walls: cell ({}, {}) beside it holds no wall", CellText(p),
                              n.x, n.z));
            // One open side is enough to place the portal outside, so its other sides are not
            // listed.
            break;
        }
    }
    return faults;
}

LoadedStage ReadStageFile(const std::filesystem::path& file) {
    LoadedStage out;
    const std::string name = file.string();
    std::error_code ec;
    // The error_code form reports a missing file through ec instead of throwing. The size is taken
    // first so that an oversized file is refused before memory is set aside for it.
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) {
        out.error = fmt::format("{}: cannot be read: {}", name, ec.message());
        return out;
    }
    if (size > MAX_STAGE_FILE_BYTES) {
        out.error = fmt::format("{}: {} bytes, more than the {} a stage file may have", name, size, MAX_STAGE_FILE_BYTES);
        return out;
    }
    // Binary mode keeps line ends untranslated, so the bytes read agree with the size measured
    // above.
    std::ifstream in(file, std::ios::binary);
    std::string text(static_cast<std::size_t>(size), '\0');
    // A read that comes up short, as when the file shrank since it was measured, fails here too.
    if (!in || !in.read(text.data(), static_cast<std::streamsize>(text.size()))) {
        out.error = fmt::format("{}: cannot be read", name);
        return out;
    }
    std::string error;
    out.data = StageDataObject::Decode(text, error);
    // Either data or error is filled, never both, so callers need test only data.
    if (!out.data) out.error = fmt::format("{}: {}", name, error);
    return out;
}

std::vector<std::string> CheckStageFile(const std::filesystem::path& file) {
    LoadedStage loaded = ReadStageFile(file);
    // A file that cannot be read or decoded becomes a list with one fault, so the caller handles
    // both cases alike.
    if (!loaded.data) return {loaded.error};
    return CheckStage(*loaded.data, file.string());
}

}  // namespace quorvale::stages
