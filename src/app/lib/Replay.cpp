#include "app/lib/Replay.h"

#include "app/lib/GameDriver.h"
#include "app/lib/PlayReport.h"
#include "audio/SoundController.h"
#include "core/Random.h"
#include "platform/assets/AssetLoader.h"
#include "platform/log/Log.h"
#include "platform/runtime/HeadlessRunner.h"
#include "progress/UserData.h"
#include "puzzle/GameController.h"
#include "puzzle/Player.h"
#include "scenes/GameScene.h"
#include "services/AdsController.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <system_error>
#include <vector>

namespace quorvale {

namespace {

constexpr float kAfterDecided = 3.0f;
constexpr float kStillFor = 1.0f;
// A replay that neither decides nor settles within this much virtual time is cut off.
constexpr float kGiveUpAfter = 600.0f;

// A folder under the system temp dir that goes with everything in it.
class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "quorvale-replay-XXXXXX").string();
        if (mkdtemp(pattern.data())) _path = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        if (!_path.empty()) std::filesystem::remove_all(_path, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& Path() const { return _path; }

private:
    std::filesystem::path _path;
};

}  // namespace

bool ValidateMoves(const std::string& moves, std::string& error) {
    for (char move : moves) {
        if (ParseDirection(move)) continue;
        error = std::string("unknown move '") + move + "' (moves are R, L, U and D)";
        return false;
    }
    return true;
}

nlohmann::json RunReplay(const ReplayOptions& options) {
    ScratchFolder scratch;
    const std::filesystem::path dataDir = options.dataDir ? *options.dataDir : scratch.Path() / "data";
    UserData::Open(dataDir);

    const std::filesystem::path shippedAssets = AssetLoader::Root();
    if (options.stageFile) {
        // The file plays as stage N: it is copied to where stage N's description is looked up.
        const auto assets = scratch.Path() / "assets";
        std::error_code error;
        std::filesystem::create_directories(assets / "Data", error);
        std::filesystem::copy_file(*options.stageFile, assets / "Data" / ("Stage_" + std::to_string(options.stage) + ".json"),
                                   std::filesystem::copy_options::overwrite_existing, error);
        if (error) Log::Error("Stage file {} cannot be read: {}", options.stageFile->string(), error.message());
        AssetLoader::SetRoot(assets);
    }
    UserData::SetStageStatus(options.stage, 2);
    UserData::SetCurrentStage(options.stage);
    Random::Seed(0);

    nlohmann::json report;
    std::vector<std::string> sounds;
    {
        GameDriver driver;
        Engine& engine = driver.GetEngine();
        HeadlessRunner& runner = driver.Runner();
        auto& journal = engine.AddSystem<PlayReport>();
        SoundController::SetPlayObserver([&sounds](std::string_view name) { sounds.emplace_back(name); });

        driver.Load(GameScene::Name);
        GameController* game = GameController::Instance();
        game->StartGame();

        Player* player = game->GetPlayer();
        nlohmann::json moves = nlohmann::json::array();

        // Eager play sends a move the moment the piece would take it; settled play also waits for
        // every pushed rock to fall.
        auto ready = [&](Direction move) {
            if (!player || !player->TakesMove(move)) return false;
            return options.eager || !player->IsMovingRock();
        };
        std::size_t next = 0;
        float decidedFor = 0.0f, stillFor = 0.0f;
        while (engine.Time() < kGiveUpAfter) {
            if (game->IsGameClear()) {
                if (decidedFor >= kAfterDecided) break;
                decidedFor += runner.FrameTime();
            } else if (next < options.moves.size() && ready(*ParseDirection(options.moves[next]))) {
                const char letter = options.moves[next++];
                const std::size_t heard = journal.Moves().size();
                driver.Swipe(*ParseDirection(letter));
                const bool answered = journal.Moves().size() > heard;
                moves.push_back({{"move", std::string(1, letter)},
                                 {"result", answered ? journal.Moves().back()["result"] : nlohmann::json("ignored")}});
                stillFor = 0.0f;
                continue;
            } else if (next >= options.moves.size() || !player) {
                const bool still = !player || (!player->IsMoving() && !player->IsMovingRock());
                stillFor = still ? stillFor + runner.FrameTime() : 0.0f;
                if (stillFor >= kStillFor) break;
            }
            runner.Step();
        }
        // Moves never sent (the stage was decided first) count as ignored.
        while (next < options.moves.size())
            moves.push_back({{"move", std::string(1, options.moves[next++])}, {"result", "ignored"}});

        report = journal.Summary();
        report["moves"] = moves;
        nlohmann::json events = nlohmann::json::array();
        if (AdsController* ads = AdsController::Instance())
            for (const auto& event : ads->LoggedEvents()) events.push_back(event);
        report["events"] = events;
        SoundController::SetPlayObserver(nullptr);
    }
    report["current_stage"] = UserData::GetCurrentStage();
    report["sounds"] = sounds;
    UserData::SetStore(nullptr);
    AssetLoader::SetRoot(shippedAssets);
    return report;
}

}  // namespace quorvale
