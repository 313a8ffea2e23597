// The game against its rule model. An input is a line of moves (R L U D), a line of frame gaps
// (one digit a move: frames waited once the piece would take it) and a stage: a stage file, or
// (so that most mutations stay boards) a grid of bytes, one a cell, walled round. Every board the
// checker accepts is played through the real game scene, settled and eager, and the game must end
// on the board the model gives: the same outcome, and unless it is a clear the same piece cell,
// walls, coins and rocks.
#include "app/lib/BoardPlay.h"
#include "platform/log/Log.h"
#include "puzzle/model/StageChecker.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

// Bytes as a board: width and height (3 to 8), then one byte a cell (floor of a kind, nothing, a
// coin, a rock, a portal on floor or on a bare cell), one byte a portal for the portal it leads to,
// and one for which floor cell the start is.
std::optional<quorvale::StageDataObject> GridBoard(std::string_view bytes) {
    using quorvale::Position;
    std::size_t at = 0;
    auto next = [&]() -> std::uint8_t { return at < bytes.size() ? static_cast<std::uint8_t>(bytes[at++]) : 0; };
    const int width = 3 + next() % 6;
    const int height = 3 + next() % 6;
    quorvale::StageDataObject d;
    std::vector<std::pair<int, int>> occupied;
    std::vector<std::size_t> floorTypeSlot;
    for (int z = 1; z <= height; ++z)
        for (int x = 1; x <= width; ++x) {
            const std::uint8_t b = next();
            const int kind = b % 8;
            const Position cell(static_cast<float>(x), 0.0f, static_cast<float>(z));
            if (kind == 3) continue;
            occupied.emplace_back(x, z);
            if (kind != 7) {
                d.Path.push_back(cell);
                d.Type.push_back(static_cast<quorvale::BlockType>(kind == 4 ? 3 : kind == 6 ? 4 : 5 + (b / 8) % 15));
            }
            if (kind == 4) d.Coin.push_back({cell.x, 1.0f, cell.z});
            if (kind == 5) d.Rock.push_back({cell.x, 1.0f, cell.z});
            if (kind == 6 || kind == 7) d.PortalPosition.push_back(cell);
        }
    const int portals = static_cast<int>(d.PortalPosition.size());
    for (int i = 0; i < portals; ++i) {
        d.PortalId.push_back(i + 1);
        d.PortalLinkId.push_back(1 + next() % portals);
    }
    if (d.Path.empty()) return std::nullopt;
    const std::size_t start = next() % d.Path.size();
    d.StartPoint = {d.Path[start].x, 1.0f, d.Path[start].z};
    d.Type[start] = quorvale::Tile_Start;
    d.EndPoint = d.StartPoint;
    for (int z = 0; z <= height + 1; ++z)
        for (int x = 0; x <= width + 1; ++x) {
            const auto inside = [&](int cx, int cz) {
                return std::find(occupied.begin(), occupied.end(), std::pair<int, int>(cx, cz)) != occupied.end();
            };
            if (inside(x, z)) continue;
            bool beside = false;
            for (int dz = -1; dz <= 1; ++dz)
                for (int dx = -1; dx <= 1; ++dx) beside = beside || inside(x + dx, z + dz);
            if (beside) d.Wall.push_back({static_cast<float>(x), 1.0f, static_cast<float>(z)});
        }
    d.MapSize = static_cast<float>(height + 2);
    return d;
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
    const auto stage = !text.empty() && text.front() == '{' ? quorvale::StageDataObject::Decode(text, error) : GridBoard(text);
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
