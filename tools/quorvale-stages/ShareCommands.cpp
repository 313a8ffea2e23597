/*
 * Adds the share-code and daily-stage options to the command line and, after parsing, runs the one
 * that was used. CLI11 writes the arguments into the caller's ShareCommands object, so the same
 * object must live through the parse and then be passed to RunShareCommands. An exit status comes
 * back when one of them ran, and nullopt tells the caller to try its own commands.
 */
#include "ShareCommands.h"

#include "platform/log/Log.h"
#include "puzzle/StageCode.h"
#include "puzzle/model/StageChecker.h"
#include "stagemodel/StageDaily.h"

#include <CLI/CLI.hpp>
#include <fmt/format.h>

namespace quorvale::stages {

void AddShareCommands(CLI::App& app, CLI::App& generate, ShareCommands& c) {
    c.encode = app.add_subcommand("encode", "print the share code of a stage file");
    c.encode->add_option("file", c.file, "a stage file")->required();
    c.decode = app.add_subcommand("decode", "print the stage file a share code holds");
    c.decode->add_option("code", c.code, "a share code")->required();
    generate.add_option("--daily", c.daily, "print the daily stage of this UTC day (YYYY-MM-DD) instead")
        ->type_name("DATE");
}

std::optional<int> RunShareCommands(const ShareCommands& c) {
    // A CLI11 subcommand converts to true once it was parsed; the null test covers an object that
    // was never registered.
    if (c.encode && *c.encode) {
        LoadedStage loaded = ReadStageFile(c.file);
        if (!loaded.data) {
            Log::Error("encode: {}", loaded.error);
            return 1;
        }
        std::string error;
        const auto code = EncodeStageCode(*loaded.data, error);
        if (!code) {
            Log::Error("encode: {}: {}", c.file, error);
            return 1;
        }
        fmt::print("{}\n", *code);
        return 0;
    }
    if (c.decode && *c.decode) {
        std::string error;
        const auto stage = DecodeStageCode(c.code, error);
        if (!stage) {
            Log::Error("decode: {}", error);
            return 1;
        }
        fmt::print("{}", stage->Encode());
        // Faults are reported after the stage is printed and leave the status at 0.
        for (const std::string& fault : CheckStage(*stage, "decoded stage")) Log::Error("decode: {}", fault);
        return 0;
    }
    // The daily option belongs to generate, so a non-empty text is the only sign that it was
    // given.
    if (!c.daily.empty()) {
        const auto day = ParseDay(c.daily);
        if (!day) {
            Log::Error("generate --daily: '{}' is not a day; give it as YYYY-MM-DD (1970 or later)", c.daily);
            return 2;
        }
        std::string error;
        const auto stage = DailyStage(*day, error);
        if (!stage) {
            Log::Error("generate --daily {}: {}", c.daily, error);
            return 1;
        }
        fmt::print("{}", stage->data.Encode());
        // The summary goes to stderr so that redirected output holds the stage alone.
        fmt::print(stderr, "daily stage {}: solution {} ({} moves, {:.2f} s fastest, difficulty {:.1f})\n", DayText(*day),
                   DirectionsText(stage->solve.shortest.moves), stage->solve.moves, stage->solve.fastest.seconds,
                   stage->solve.difficulty);
        return 0;
    }
    return std::nullopt;
}

}  // namespace quorvale::stages
