/*
 * Gates a share code before it enters the store. Decoding, the board checks, model building and a
 * search for a clear run in that order, and the first failure fills the error text and ends the
 * attempt. Saving comes last, so a stage is handed to the store only once a clear of it has been
 * found.
 */
#include "puzzle/model/StageImport.h"

#include "puzzle/StageCode.h"
#include "puzzle/model/StageChecker.h"
#include "puzzle/model/StageHint.h"
#include "puzzle/model/StageModel.h"

#include <cctype>

namespace quorvale::stages {

std::optional<ProvenStage> ProveStageCode(std::string_view code, std::string& error, std::size_t stateLimit) {
    auto data = DecodeStageCode(code, error);
    if (!data) return std::nullopt;
    const auto faults = CheckStage(*data, "the code's stage");
    if (!faults.empty()) {
        // The first fault is quoted and the rest are counted: three faults give the first message
        // and "(and 2 more)".
        error = faults.front() + (faults.size() > 1 ? " (and " + std::to_string(faults.size() - 1) + " more)" : "");
        return std::nullopt;
    }
    std::string why;
    const auto model = StageModel::Build(*data, why);
    if (!model) {
        error = "the code's stage cannot be played: " + why;
        return std::nullopt;
    }
    const Hint proof = NextMove(*model, model->Initial(), stateLimit);
    if (proof.verdict == Verdict::DeadEnd) {
        error = "the code's stage cannot be cleared: no sequence of moves collects every coin";
        return std::nullopt;
    }
    if (proof.verdict == Verdict::Unknown) {
        error = "the code's stage is too large to prove clearable (the search gave up after " +
                std::to_string(proof.states) + " positions)";
        return std::nullopt;
    }
    return ProvenStage{std::move(*data), proof.moves};
}

std::string ImportedName(std::string_view code) {
    std::string tail;
    // Walks from the end and inserts at the front, which keeps the order; separators are skipped
    // and not counted, so "xy-ab1c" gives "YAB1C".
    for (auto it = code.rbegin(); it != code.rend() && tail.size() < 5; ++it)
        if (std::isalnum(static_cast<unsigned char>(*it))) tail.insert(tail.begin(), static_cast<char>(std::toupper(static_cast<unsigned char>(*it))));
    return "code " + tail;
}

std::optional<ProvenStage> ImportStageCode(std::string_view code, const CustomStages& store, std::string& name,
                                           std::string& error) {
    auto proven = ProveStageCode(code, error);
    if (!proven) return std::nullopt;
    name = ImportedName(code);
    if (!store.Save(name, proven->data, error)) return std::nullopt;
    return proven;
}

}  // namespace quorvale::stages
