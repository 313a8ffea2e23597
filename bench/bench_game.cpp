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
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(p * static_cast<double>(values.size() - 1))];
}

}  // namespace

int main() {
    Log::SetQuiet(true);
    char pattern[] = "/tmp/quorvale-bench-XXXXXX";
    const std::filesystem::path root = mkdtemp(pattern);
    std::filesystem::create_directories(root / "Data");
    std::ofstream(root / "Data" / "Stage_2.json") << Serpent().Encode();
    AssetLoader::SetRoot(root);
    const std::string moves = SerpentMoves();

    // Frame cost while sliding: keys drive the serpent so no frame waits on a swipe.
    std::vector<double> slidingFrames;
    {
        UserData::SetStore(std::make_shared<MemoryPreferenceStore>());
        UserData::SetCurrentStage(2);
        GameDriver driver;
        Input& input = driver.GetInput();
        HeadlessRunner& runner = driver.Runner();
        driver.Load(GameScene::Name);
        GameController& game = *GameController::Instance();
        game.StartGame();
        runner.RunFrames(90);
        Player& piece = *game.GetPlayer();
        for (char move : moves) {
            InputEvent key;
            key.kind = InputEvent::Kind::KeyDown;
            key.key = move == 'R' ? KeyCode::Right : move == 'L' ? KeyCode::Left : KeyCode::Up;
            input.Queue(key);
            runner.Step();
            while (piece.IsMoving() && !game.IsGameClear()) {
                const auto start = Clock::now();
                runner.Step();
                slidingFrames.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            }
        }
        std::printf("board: %zu floor tiles, %zu walls; cleared: %s\n", Serpent().Path.size(), Serpent().Wall.size(),
                    game.IsGameClear() ? "yes" : "no");
        UserData::SetStore(nullptr);
    }
    double total = 0;
    for (double ms : slidingFrames) total += ms;
    std::printf("frame while sliding: mean %.4f ms, p99 %.4f ms over %zu frames (target: under 0.2 ms)\n",
                total / static_cast<double>(slidingFrames.size()), Percentile(slidingFrames, 0.99),
                slidingFrames.size());

    // A whole replay through the real scene, as the tools run it.
    ReplayOptions options;
    options.stage = 2;
    options.stageFile = root / "Data" / "Stage_2.json";
    options.moves = moves;
    AssetLoader::SetRoot(root);
    const auto start = Clock::now();
    const nlohmann::json report = RunReplay(options);
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    const double played = report["time"].get<double>() + 3.0;
    std::printf("replay of %zu moves: outcome %s, %.2f s of play in %.4f s: %.0f times real time (target: over 200)\n",
                moves.size(), report["outcome"].get<std::string>().c_str(), played, wall, played / wall);

    // The open board: frames while the piece crosses it, and the crossing replayed.
    std::ofstream(root / "Data" / "Stage_3.json") << OpenBoard().Encode();
    std::vector<double> openFrames;
    {
        UserData::SetStore(std::make_shared<MemoryPreferenceStore>());
        UserData::SetCurrentStage(3);
        GameDriver driver;
        Input& input = driver.GetInput();
        HeadlessRunner& runner = driver.Runner();
        driver.Load(GameScene::Name);
        GameController& game = *GameController::Instance();
        game.StartGame();
        runner.RunFrames(90);
        Player& piece = *game.GetPlayer();
        for (const KeyCode key : {KeyCode::Right, KeyCode::Up, KeyCode::Left}) {
            InputEvent press;
            press.kind = InputEvent::Kind::KeyDown;
            press.key = key;
            input.Queue(press);
            runner.Step();
            while (piece.IsMoving() && !game.IsGameClear()) {
                const auto begin = Clock::now();
                runner.Step();
                openFrames.push_back(std::chrono::duration<double, std::milli>(Clock::now() - begin).count());
            }
        }
        UserData::SetStore(nullptr);
    }
    double openTotal = 0;
    for (double ms : openFrames) openTotal += ms;
    std::printf("%d x %d open board, frame while sliding: mean %.4f ms, p99 %.4f ms over %zu frames (target: under 0.2 ms)\n",
                kOpen, kOpen, openTotal / static_cast<double>(std::max<std::size_t>(openFrames.size(), 1)),
                openFrames.empty() ? 0.0 : Percentile(openFrames, 0.99), openFrames.size());
    ReplayOptions crossing;
    crossing.stage = 3;
    crossing.stageFile = root / "Data" / "Stage_3.json";
    crossing.moves = "R";
    const auto crossStart = Clock::now();
    const nlohmann::json crossed = RunReplay(crossing);
    const double crossWall = std::chrono::duration<double>(Clock::now() - crossStart).count();
    const double crossPlayed = crossed["time"].get<double>() + 3.0;
    std::printf("full-width slide replayed: piece ends at %s, %.2f s of play in %.4f s: %.0f times real time (target: over 100)\n",
                crossed["piece"].dump().c_str(), crossPlayed, crossWall, crossPlayed / crossWall);
    std::filesystem::remove_all(root);
    return 0;
}
