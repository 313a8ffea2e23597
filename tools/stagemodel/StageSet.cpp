/*
 * Turns a manifest of seeds, controls and hand edits into finished stages, and measures and
 * tabulates them. ReadManifest checks the whole file and gives one entry per listed stage;
 * MakeStage takes such an entry through generation and, if it has edits, through the edits, a
 * fresh check and a fresh solve. Both report failure with an empty optional and a message in the
 * caller's error string, and a single bad entry makes the whole manifest fail. The remaining
 * functions only compute paths, extents, table text and time limits from what they are given.
 */
#include "stagemodel/StageSet.h"

#include "puzzle/Constants.h"
#include "puzzle/model/StageChecker.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

namespace quorvale::stages {

namespace {

using Json = nlohmann::json;

// Reads one control; wrong types are reported by key.
template <class T>
bool ReadValue(const Json& object, const char* key, T& out, std::string& error, int stage) {
    // An absent key is no error: out keeps what it held, which is how the defaults in
    // GeneratorControls survive.
    const auto it = object.find(key);
    if (it == object.end()) return true;
    // bool has to be tested first, since is_integral_v is true for it too. Of the rest,
    // whole-number controls refuse 7.0, while fractional ones take both 7 and 7.5.
    if constexpr (std::is_same_v<T, bool>) {
        if (!it->is_boolean()) {
            error = fmt::format("stage {}: '{}' is not true or false", stage, key);
            return false;
        }
    } else if constexpr (std::is_integral_v<T>) {
        if (!it->is_number_integer()) {
            error = fmt::format("stage {}: '{}' is not a whole number", stage, key);
            return false;
        }
    } else {
        if (!it->is_number()) {
            error = fmt::format("stage {}: '{}' is not a number", stage, key);
            return false;
        }
    }
    out = it->get<T>();
    return true;
}

// Applies the edits in list order, so a later one can remove what an earlier one added. A removal
// that finds nothing ends the run with the edits before it already made in data, so the caller
// must not use data after a false return.
bool ApplyEdits(StageDataObject& data, const std::vector<StageEdit>& edits, std::string& error, int stage) {
    for (const StageEdit& e : edits) {
        // Walls sit at height 1 and floor at height 0, yet removeCell searches both lists with the
        // wall position, so it relies on SameCell leaving the height out.
        const Position wall{static_cast<float>(e.cell.x), 1.0f, static_cast<float>(e.cell.z)};
        const Position floor{static_cast<float>(e.cell.x), 0.0f, static_cast<float>(e.cell.z)};
        auto removeCell = [&](std::vector<Position>& list, std::vector<BlockType>* types) {
            for (std::size_t i = 0; i < list.size(); ++i) {
                if (!SameCell(list[i], wall)) continue;
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
                // Path and Type run in parallel, so a floor tile's type is erased at the same
                // index; otherwise the tiles after it would each take a neighbour's type. Only the
                // first match is removed.
                if (types) types->erase(types->begin() + static_cast<std::ptrdiff_t>(i));
                return true;
            }
            return false;
        };
        bool done = true;
        switch (e.kind) {
            case StageEdit::Kind::AddWall: data.Wall.push_back(wall); break;
            case StageEdit::Kind::RemoveWall: done = removeCell(data.Wall, nullptr); break;
            case StageEdit::Kind::AddFloor:
                data.Path.push_back(floor);
                data.Type.push_back(Tile_1);
                break;
            case StageEdit::Kind::RemoveFloor: done = removeCell(data.Path, &data.Type); break;
        }
        if (!done) {
            error = fmt::format("stage {}: the edit at ({}, {}) finds nothing to remove", stage, e.cell.x, e.cell.z);
            return false;
        }
    }
    return true;
}

}  // namespace

std::optional<std::vector<ManifestEntry>> ReadManifest(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file);
    if (!in) {
        error = fmt::format("{}: cannot be read", file.string());
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    Json root;
    try {
        root = Json::parse(text.str());
    } catch (const std::exception& e) {
        error = fmt::format("{}: not valid JSON: {}", file.string(), e.what());
        return std::nullopt;
    }
    if (!root.is_object() || !root.contains("stages") || !root["stages"].is_array()) {
        error = fmt::format("{}: no list 'stages'", file.string());
        return std::nullopt;
    }
    // Each control read below must be listed here as well, or a manifest that uses it is refused
    // as holding an unknown key. The key note is accepted but not read.
    static const std::set<std::string> keys{"stage",       "seed",       "width",      "height",     "coins",
                                            "rocks",       "portals",    "difficulty", "extra_floor", "portal_floor",
                                            "min_moves",   "max_moves",  "max_seconds", "candidates", "attempts",
                                            "require_use", "state_limit", "edits",      "note"};
    std::vector<ManifestEntry> entries;
    for (const Json& item : root["stages"]) {
        ManifestEntry e;
        // The parser stores a whole number without a minus sign as unsigned, so a seed of -3 or
        // 7.0 is refused here, while stage may be negative. Both are checked before the get calls,
        // which would throw on a type such as a string.
        if (!item.is_object() || !item.contains("stage") || !item["stage"].is_number_integer() ||
            !item.contains("seed") || !item["seed"].is_number_unsigned()) {
            error = fmt::format("{}: entry {} needs a whole 'stage' and 'seed'", file.string(), entries.size() + 1);
            return std::nullopt;
        }
        e.stage = item["stage"].get<int>();
        e.seed = item["seed"].get<std::uint32_t>();
        for (const auto& [key, value] : item.items()) {
            if (!keys.count(key)) {
                error = fmt::format("{}: stage {}: unknown key '{}'", file.string(), e.stage, key);
                return std::nullopt;
            }
        }
        GeneratorControls& c = e.controls;
        std::size_t limit = c.stateLimit;
        if (!ReadValue(item, "width", c.width, error, e.stage) || !ReadValue(item, "height", c.height, error, e.stage) ||
            !ReadValue(item, "coins", c.coins, error, e.stage) || !ReadValue(item, "rocks", c.rocks, error, e.stage) ||
            !ReadValue(item, "portals", c.portals, error, e.stage) ||
            !ReadValue(item, "difficulty", c.difficulty, error, e.stage) ||
            !ReadValue(item, "extra_floor", c.extraFloor, error, e.stage) ||
            !ReadValue(item, "portal_floor", c.portalFloor, error, e.stage) ||
            !ReadValue(item, "min_moves", c.minMoves, error, e.stage) ||
            !ReadValue(item, "max_moves", c.maxMoves, error, e.stage) ||
            !ReadValue(item, "max_seconds", c.maxSeconds, error, e.stage) ||
            !ReadValue(item, "candidates", c.candidates, error, e.stage) ||
            !ReadValue(item, "attempts", c.attempts, error, e.stage) ||
            !ReadValue(item, "require_use", c.requireUse, error, e.stage) ||
            !ReadValue(item, "state_limit", limit, error, e.stage)) {
            error = fmt::format("{}: {}", file.string(), error);
            return std::nullopt;
        }
        c.stateLimit = limit;
        if (item.contains("edits")) {
            const Json& edits = item["edits"];
            if (!edits.is_array()) {
                error = fmt::format("{}: stage {}: 'edits' is not a list", file.string(), e.stage);
                return std::nullopt;
            }
            for (const Json& edit : edits) {
                static const std::pair<const char*, StageEdit::Kind> kinds[] = {
                    {"add_wall", StageEdit::Kind::AddWall},
                    {"remove_wall", StageEdit::Kind::RemoveWall},
                    {"add_floor", StageEdit::Kind::AddFloor},
                    {"remove_floor", StageEdit::Kind::RemoveFloor}};
                StageEdit se;
                bool known = false;
                // Each type is tested before it is used, so a malformed edit leaves known false
                // instead of raising an exception. An op outside the table ends the same way.
                if (edit.is_object() && edit.contains("op") && edit["op"].is_string() && edit.contains("cell") &&
                    edit["cell"].is_array() && edit["cell"].size() == 2 && edit["cell"][0].is_number_integer() &&
                    edit["cell"][1].is_number_integer()) {
                    for (const auto& [name, kind] : kinds) {
                        if (edit["op"] == name) {
                            se.kind = kind;
                            known = true;
                        }
                    }
                    se.cell = {edit["cell"][0].get<int>(), edit["cell"][1].get<int>()};
                }
                if (!known) {
                    error = fmt::format("{}: stage {}: an edit is not {{\"op\": add_wall|remove_wall|add_floor|"
                                        "remove_floor, \"cell\": [x, z]}}",
                                        file.string(), e.stage);
                    return std::nullopt;
                }
                e.edits.push_back(se);
            }
        }
        entries.push_back(std::move(e));
    }
    return entries;
}

std::optional<GeneratedStage> MakeStage(const ManifestEntry& entry, std::string& error) {
    auto generated = Generate(entry.seed, entry.controls, error);
    if (!generated) {
        error = fmt::format("stage {}: {}", entry.stage, error);
        return std::nullopt;
    }
    // Without edits the generator's own solve still fits the board, so the steps below are left
    // out.
    if (entry.edits.empty()) return generated;
    if (!ApplyEdits(generated->data, entry.edits, error, entry.stage)) return std::nullopt;
    // Edits can break the board, so it is checked before the model is built from it; only the
    // first fault is passed on.
    const auto faults = CheckStage(generated->data, fmt::format("stage {}", entry.stage));
    if (!faults.empty()) {
        error = faults.front();
        return std::nullopt;
    }
    const auto model = StageModel::Build(generated->data, error);
    if (!model) return std::nullopt;
    // The solve from generation belongs to the board before the edits, so it is replaced here, and
    // ApplySolution below must run on the new result.
    generated->solve = Solve(*model);
    if (!generated->solve.solved) {
        error = fmt::format("stage {}: no solution after the edits", entry.stage);
        return std::nullopt;
    }
    ApplySolution(generated->data, generated->solve);
    return generated;
}

std::filesystem::path StageFile(const std::filesystem::path& assets, int stage) {
    return assets / "Data" / fmt::format("Stage_{}.json", stage);
}

void MeasureBoard(const StageDataObject& data, int& width, int& depth) {
    bool first = true;
    float minX = 0, maxX = 0, minZ = 0, maxZ = 0;
    // Portals are measured too, as one may lie where there is neither floor nor wall. Cells count
    // at both ends: x from 0 to 8 gives a width of 9.
    for (const auto* list : {&data.Path, &data.Wall, &data.PortalPosition}) {
        for (const Position& p : *list) {
            // The first position sets all four bounds; starting from 0 would stretch a board that
            // lies wholly at x of 3 and above. With no positions both extents are 0.
            if (first) {
                minX = maxX = p.x;
                minZ = maxZ = p.z;
                first = false;
            }
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minZ = std::min(minZ, p.z);
            maxZ = std::max(maxZ, p.z);
        }
    }
    width = first ? 0 : static_cast<int>(maxX - minX) + 1;
    depth = first ? 0 : static_cast<int>(maxZ - minZ) + 1;
}

std::string StagesTable(const std::vector<TableRow>& rows) {
    std::string out =
        "| Stage | Size | Coins | Rocks | Portals | Moves | Optimal time (s) | Difficulty |\n"
        "|---:|:---:|---:|---:|---:|---:|---:|---:|\n";
    // Only the moves cell marks an unsolved stage, with a dash; time and difficulty are printed as
    // they stand in solve.
    for (const TableRow& r : rows) {
        out += fmt::format("| {} | {} × {} | {} | {} | {} | {} | {:.2f} | {:.1f} |\n", r.stage, r.width, r.depth,
                           r.coins, r.rocks, r.portals, r.solve.solved ? fmt::format("{}", r.solve.moves) : "-",
                           r.solve.fastest.seconds, r.solve.difficulty);
    }
    return out;
}

double ThreeStarLimit(int stage) { return Constants::STAR_3_THRESHOLD + Rules::StarLimitExtra(stage); }

}  // namespace quorvale::stages
