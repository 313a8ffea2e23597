#pragma once
// The description of one stage: where the piece starts and which cells hold floor, walls, coins,
// rocks and portals, in board coordinates. Stored as JSON in "<assets>/Data/Stage_N.json".
#include "core/Position.h"
#include "puzzle/BlockType.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvale {

struct StageDataObject {
    Position StartPoint{};
    Position EndPoint{};
    std::vector<Position> Path;
    std::vector<BlockType> Type;
    std::vector<Position> Wall;
    std::vector<Position> Coin;
    std::vector<Position> Rock;
    std::vector<Position> PortalPosition;
    std::vector<int> PortalId;
    std::vector<int> PortalLinkId;
    float MapSize = 0.0f;

    friend bool operator==(const StageDataObject&, const StageDataObject&) = default;

    // Stage files larger than this are refused before parsing: a stage takes a few kilobytes, and
    // the parsed tree of a file needs some twenty times the file's size.
    static constexpr std::uintmax_t MAX_FILE_BYTES = 2u * 1024u * 1024u;

    // The description at a resource path such as "Data/Stage_7". Nothing, silently, when there is
    // no such file; nothing with one error line naming the file and the fault when it is malformed
    // or larger than MAX_FILE_BYTES.
    static std::shared_ptr<const StageDataObject> Load(std::string_view resourcePath);

    // Decodes the JSON text of a stage file: an object with the eleven fields above (other keys are
    // ignored), positions as [x, y, z] of numbers finite as floats, Type, PortalId and PortalLinkId
    // as integers in range, PortalId and PortalLinkId at least as long as PortalPosition and no two
    // PortalPosition entries equal. On failure returns nothing and sets error to the fault.
    static std::optional<StageDataObject> Decode(std::string_view json, std::string& error);

    // The JSON text of this description, the fields in declared order, one field a line. Floats are
    // written in their shortest form that reads back to the same value; a non-finite one as null,
    // which Decode refuses.
    std::string Encode() const;
};

// The resource path of a stage: "Data/Stage_7" for 7, the number in decimal without leading zeros.
std::string StagePath(int stage);

// The description of a stage, loaded from StagePath(stage) as StageDataObject::Load does.
std::shared_ptr<const StageDataObject> LoadStage(int stage);

}  // namespace quorvale
