// The checker, and the rule model and solver on every stage the checker passes.
#include "puzzle/model/StageChecker.h"
#include "puzzle/model/StageModel.h"
#include "puzzle/model/StageSolver.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quorvale;
    if (size > stages::MAX_STAGE_FILE_BYTES) return 0;
    std::string error;
    const auto stage = StageDataObject::Decode(std::string_view(reinterpret_cast<const char*>(data), size), error);
    if (!stage) return 0;
    if (!stages::CheckStage(*stage, "fuzz").empty()) return 0;
    const auto model = stages::StageModel::Build(*stage, error);
    // A stage that checks must make a model.
    if (!model) __builtin_trap();
    stages::SolveOptions options;
    options.stateLimit = 20000;
    options.solutionCap = 50;
    const stages::SolveResult solved = stages::Solve(*model, options);
    if (solved.solved) {
        const stages::PlayResult play = stages::Play(*model, solved.shortest.moves);
        // The solver's solution clears the stage when played.
        if (play.outcome != stages::Outcome::Cleared) __builtin_trap();
    }
    return 0;
}
