#pragma once
// Taking a stage from a share code: the code decoded, the board checked as a stage file is, and
// proven clearable by the rule model, before anything is kept.
#include "puzzle/CustomStages.h"
#include "puzzle/StageDataObject.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quorvale::stages {

struct ProvenStage {
    StageDataObject data;
    // The fewest moves that clear it.
    int moves = 0;
};

// Positions the proof may hold before it gives up (about a second and a hundred megabytes).
inline constexpr std::size_t PROOF_STATE_LIMIT = 1'000'000;

// Nothing, with a message a player can act on, when the code is malformed, its board is one the
// checker refuses, or no clear of it exists (or none is found within the limit).
std::optional<ProvenStage> ProveStageCode(std::string_view code, std::string& error,
                                          std::size_t stateLimit = PROOF_STATE_LIMIT);

// The name an imported code is kept under: "code " and the code's last five characters.
std::string ImportedName(std::string_view code);

// ProveStageCode, then the stage is saved in the store under ImportedName; nothing is stored when
// any step fails.
std::optional<ProvenStage> ImportStageCode(std::string_view code, const CustomStages& store, std::string& name,
                                           std::string& error);

}  // namespace quorvale::stages
