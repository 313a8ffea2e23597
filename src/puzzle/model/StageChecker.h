#pragma once
// The invariants of a playable stage description, checked one by one: every fault is one message
// that names the file and the cell.
#include "puzzle/StageDataObject.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvale::stages {

// Stage files larger than this are refused unread, which bounds the memory a check can take.
inline constexpr std::size_t MAX_STAGE_FILE_BYTES = 1 << 20;

// Every cell of a stage lies within this many cells of the origin on x and on z. The game reads a
// swipe by comparing it with the piece's position offset along each axis, which stops telling the
// directions apart far from the origin; boards beyond this bound are refused rather than played wrong.
inline constexpr float MAX_CELL_DISTANCE = 100.0f;

// The faults of a decoded description; `file` starts every message.
std::vector<std::string> CheckStage(const StageDataObject& data, std::string_view file);

struct LoadedStage {
    std::optional<StageDataObject> data;
    // Why the file could not be read or decoded, as one message naming the file.
    std::string error;
};

// Reads and decodes a stage file, refusing unreadable, oversized and malformed ones.
LoadedStage ReadStageFile(const std::filesystem::path& file);

// ReadStageFile and CheckStage together: empty when the file is a playable description.
std::vector<std::string> CheckStageFile(const std::filesystem::path& file);

}  // namespace quorvale::stages
