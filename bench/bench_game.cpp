// Headless game figures: the cost of one frame while the piece slides on a large board, and how
// much faster than real time a 20-move replay runs.
#include "app/lib/GameDriver.h"
#include "app/lib/Replay.h"
#include "platform/assets/AssetLoader.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/prefs/MemoryPreferenceStore.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/HeadlessRunner.h"
#include "progress/UserData.h"
#include "puzzle/GameController.h"
#include "puzzle/Player.h"
#include "puzzle/StageDataObject.h"
#include "scenes/GameScene.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <stdlib.h>

using namespace quorvale;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kWidth = 7;  // interior cells per row
constexpr int kRows = 10;  // rows joined end to end; the coin waits above the last: 20 moves

// A serpent of rows: right along the first, up through a connector, left along the next, and so on.
StageDataObject Serpent() {
    StageDataObject stage;
    stage.StartPoint = {1, 1, 1};
    stage.EndPoint = stage.StartPoint;
    const int top = 2 * kRows;
    auto isFloor = [&](int x, int z) {
        if (z < 1 || z > top || x < 1 || x > kWidth) return false;
        if (z % 2 == 1) return true;
        const int row = z / 2;  // the connector above row `row - 1`
        return x == (row % 2 == 1 ? kWidth : 1);
    };
    for (int z = 0; z <= top + 1; ++z)
        for (int x = 0; x <= kWidth + 1; ++x) {
            if (isFloor(x, z)) {
                stage.Path.push_back({x, 0, z});
                stage.Type.push_back(BlockType::Tile_1);
            } else {
                stage.Wall.push_back({x, 1, z});
            }
        }
    stage.Coin.push_back({(kRows % 2 == 1) ? kWidth : 1, 1, top});
    stage.MapSize = static_cast<float>(top + 2);
    return stage;
}

// An open board of kOpen x kOpen floor cells inside a ring of walls; the piece starts in a corner
// and slides along the edges, the one coin waits in the middle so no slide ends the stage.
constexpr int kOpen = 100;
StageDataObject OpenBoard() {
    StageDataObject stage;
    stage.StartPoint = {1, 1, 1};
    stage.EndPoint = stage.StartPoint;
    for (int z = 0; z <= kOpen + 1; ++z)
        for (int x = 0; x <= kOpen + 1; ++x) {
            if (x == 0 || z == 0 || x == kOpen + 1 || z == kOpen + 1) {
                stage.Wall.push_back({x, 1, z});
            } else {
                stage.Path.push_back({x, 0, z});
                stage.Type.push_back(BlockType::Tile_1);
            }
        }
    stage.Coin.push_back({kOpen / 2, 1, kOpen / 2});
    stage.MapSize = static_cast<float>(kOpen + 2);
    return stage;
}

std::string SerpentMoves() {
    std::string moves;
    for (int row = 0; row < kRows; ++row) {
        moves += row % 2 == 0 ? 'R' : 'L';
        moves += 'U';
    }
    return moves;
}

double Percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(p * static_cast<double>(values.size() - 1))];
}

}  // namespace

// Plays a stage from the scene on: after its start, each key in turn, timing every frame the
// piece moves in. `cleared` says whether the stage was cleared at the end.
std::vector<double> FramesWhileSliding(int stage, const std::vector<KeyCode>& keys, bool& cleared) {
    std::vector<double> frames;
    UserData::SetStore(std::make_shared<MemoryPreferenceStore>());
    UserData::SetCurrentStage(stage);
    {
        GameDriver driver;
        Input& input = driver.GetInput();
        HeadlessRunner& runner = driver.Runner();
        driver.Load(GameScene::Name);
        GameController& game = *GameController::Instance();
        game.StartGame();
        runner.RunFrames(90);
        Player& piece = *game.GetPlayer();
        for (const KeyCode key : keys) {
            InputEvent press;
            press.kind = InputEvent::Kind::KeyDown;
            press.key = key;
            input.Queue(press);
            runner.Step();
            while (piece.IsMoving() && !game.IsGameClear()) {
                const auto begin = Clock::now();
                runner.Step();
                frames.push_back(std::chrono::duration<double, std::milli>(Clock::now() - begin).count());
            }
        }
        cleared = game.IsGameClear();
    }
    UserData::SetStore(nullptr);
    return frames;
}

double Mean(const std::vector<double>& values) {
    double total = 0;
    for (double value : values) total += value;
    return values.empty() ? 0.0 : total / static_cast<double>(values.size());
}

// A whole replay through the real scene, as the tools run it; the wall time it took goes to `wall`.
nlohmann::json TimedReplay(const ReplayOptions& options, double& wall) {
    const auto start = Clock::now();
    nlohmann::json report = RunReplay(options);
    wall = std::chrono::duration<double>(Clock::now() - start).count();
    return report;
}

int main() {
    Log::SetQuiet(true);
    char pattern[] = "/tmp/quorvale-bench-XXXXXX";
    const std::filesystem::path root = mkdtemp(pattern);
    std::filesystem::create_directories(root / "Data");
    std::ofstream(root / "Data" / "Stage_2.json") << Serpent().Encode();
    AssetLoader::SetRoot(root);
    const std::string moves = SerpentMoves();

    // Frame cost while sliding: keys drive the serpent so no frame waits on a swipe.
    std::vector<KeyCode> serpentKeys;
    for (char move : moves) serpentKeys.push_back(move == 'R' ? KeyCode::Right : move == 'L' ? KeyCode::Left : KeyCode::Up);
    bool cleared = false;
    const std::vector<double> slidingFrames = FramesWhileSliding(2, serpentKeys, cleared);
    std::printf("board: %zu floor tiles, %zu walls; cleared: %s\n", Serpent().Path.size(), Serpent().Wall.size(),
                cleared ? "yes" : "no");
    std::printf("frame while sliding: mean %.4f ms, p99 %.4f ms over %zu frames (target: under 0.2 ms)\n",
                Mean(slidingFrames), Percentile(slidingFrames, 0.99), slidingFrames.size());

    // A whole replay through the real scene, as the tools run it.
    ReplayOptions options;
    options.stage = 2;
    options.stageFile = root / "Data" / "Stage_2.json";
    options.moves = moves;
    AssetLoader::SetRoot(root);
    double wall = 0.0;
    const nlohmann::json report = TimedReplay(options, wall);
    const double played = report["time"].get<double>() + 3.0;
    std::printf("replay of %zu moves: outcome %s, %.2f s of play in %.4f s: %.0f times real time (target: over 200)\n",
                moves.size(), report["outcome"].get<std::string>().c_str(), played, wall, played / wall);

    // The open board: frames while the piece crosses it, and the crossing replayed.
    std::ofstream(root / "Data" / "Stage_3.json") << OpenBoard().Encode();
    const std::vector<double> openFrames =
        FramesWhileSliding(3, {KeyCode::Right, KeyCode::Up, KeyCode::Left}, cleared);
    std::printf("%d x %d open board, frame while sliding: mean %.4f ms, p99 %.4f ms over %zu frames (target: under 0.2 ms)\n",
                kOpen, kOpen, Mean(openFrames), Percentile(openFrames, 0.99), openFrames.size());
    ReplayOptions crossing;
    crossing.stage = 3;
    crossing.stageFile = root / "Data" / "Stage_3.json";
    crossing.moves = "R";
    double crossWall = 0.0;
    const nlohmann::json crossed = TimedReplay(crossing, crossWall);
    const double crossPlayed = crossed["time"].get<double>() + 3.0;
    std::printf("full-width slide replayed: piece ends at %s, %.2f s of play in %.4f s: %.0f times real time (target: over 100)\n",
                crossed["piece"].dump().c_str(), crossPlayed, crossWall, crossPlayed / crossWall);
    std::filesystem::remove_all(root);
    return 0;
}
