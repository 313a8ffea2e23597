// The game against its rule model. An input is a line of moves (R L U D), a line of frame gaps
// (one digit a move: frames waited once the piece would take it) and a stage file. Every board the
// checker accepts is played through the real game scene, settled and eager, and the game must end
// on the board the model gives: the same outcome, and unless it is a clear the same piece cell,
// walls, coins and rocks.
#include "app/lib/BoardPlay.h"
#include "platform/log/Log.h"
#include "puzzle/model/StageChecker.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace {

// Bounds that keep one input to a few milliseconds of play.
constexpr std::size_t kMaxMoves = 16;
constexpr std::size_t kMaxFloor = 80;

std::string_view Line(std::string_view& text) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    return line;
}

const std::filesystem::path& Scratch() {
    static const std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "quorvale-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        return std::filesystem::path(pattern);
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    quorvale::Log::SetQuiet(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string moves;
    for (char c : Line(text))
        if ((c == 'R' || c == 'L' || c == 'U' || c == 'D') && moves.size() < kMaxMoves) moves.push_back(c);
    std::vector<int> gaps;
    for (char c : Line(text))
        if (c >= '0' && c <= '9') gaps.push_back(c - '0');

    std::string error;
    const auto stage = quorvale::StageDataObject::Decode(text, error);
    if (!stage || stage->Path.size() > kMaxFloor) return 0;
    if (!quorvale::stages::CheckStage(*stage, "input").empty()) return 0;
    const auto model = quorvale::stages::StageModel::Build(*stage, error);
    if (!model) return 0;
    const auto expected = quorvale::PlayInModel(*model, moves);
    if (!expected || expected->outcome == "hung") return 0;

    quorvale::BoardPlayRequest request{stage->Encode(), moves, gaps, false, Scratch()};
    for (bool eager : {false, true}) {
        request.eager = eager;
        const quorvale::PlayedBoard game = quorvale::PlayInGame(request);
        const auto faults = quorvale::CompareBoards(*expected, game);
        if (faults.empty()) continue;
        std::fprintf(stderr, "%s play of %s: the model ends %s; the game %s\n", eager ? "eager" : "settled", moves.c_str(),
                     quorvale::Describe(*expected).c_str(), quorvale::Describe(game).c_str());
        for (const auto& fault : faults) std::fprintf(stderr, "  %s\n", fault.c_str());
        __builtin_trap();
    }
    return 0;
}
