#include "app/lib/Replay.h"

#include "app/lib/GameDriver.h"
#include "app/lib/PlayReport.h"
#include "audio/SoundController.h"
#include "core/Random.h"
#include "platform/files/InputFile.h"
#include "platform/files/Printable.h"
#include "platform/assets/AssetLoader.h"
#include "platform/log/Log.h"
#include "platform/runtime/HeadlessRunner.h"
#include "progress/UserData.h"
#include "puzzle/GameController.h"
#include "puzzle/Player.h"
#include "puzzle/StageDataObject.h"
#include "scenes/GameScene.h"
#include "services/AdsController.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <cstdlib>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvale {

namespace {

constexpr float kAfterDecided = 3.0f;
constexpr float kReplayStillFor = 1.0f;
// A replay that neither decides nor settles within this much virtual time is cut off.
constexpr float kReplayGiveUpAfter = 600.0f;

constexpr std::string_view kScratchPrefix = "quorvale-replay-";
// A leftover folder without a lock file is only taken for abandoned when it is older than this, so
// that a run which has just made its folder and not yet locked it keeps it.
constexpr auto kUnlockedGrace = std::chrono::minutes(10);

// Removes the scratch folders of replays that were killed before they could remove their own: a
// folder whose lock no live run holds. Only this user's folders are touched.
void RemoveAbandonedScratchFolders(const std::filesystem::path& temp) {
    namespace fs = std::filesystem;
    std::error_code ec;
    for (auto it = fs::directory_iterator(temp, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const fs::path folder = it->path();
        if (folder.filename().string().rfind(kScratchPrefix, 0) != 0) continue;
        struct stat info {};
        if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid()) continue;
        const int fd = ::open((folder / ".lock").c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        bool abandoned = false;
        if (fd >= 0) {
            abandoned = flock(fd, LOCK_EX | LOCK_NB) == 0;
        } else {
            std::error_code timeError;
            const auto changed = fs::last_write_time(folder, timeError);
            abandoned = !timeError && fs::file_time_type::clock::now() - changed > kUnlockedGrace;
        }
        if (abandoned) {
            std::error_code ignored;
            fs::remove_all(folder, ignored);
        }
        if (fd >= 0) ::close(fd);
    }
}

// A folder under the system temp dir that goes with everything in it. While it lives, a lock on
// its ".lock" file tells other runs it is in use; a run that was killed leaves it unlocked, and
// the next replay removes it.
class ScratchFolder {
public:
    ScratchFolder() {
        std::error_code ec;
        const auto temp = std::filesystem::temp_directory_path(ec);
        if (ec) return;
        RemoveAbandonedScratchFolders(temp);
        std::string pattern = (temp / (std::string(kScratchPrefix) + "XXXXXX")).string();
        if (!mkdtemp(pattern.data())) return;
        _path = pattern;
        _lock = ::open((_path / ".lock").c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (_lock >= 0) flock(_lock, LOCK_EX);
    }
    ~ScratchFolder() {
        std::error_code ignored;
        if (!_path.empty()) std::filesystem::remove_all(_path, ignored);
        if (_lock >= 0) ::close(_lock);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& Path() const { return _path; }

private:
    std::filesystem::path _path;
    int _lock = -1;
};

}  // namespace

bool ReadStageFile(const std::filesystem::path& file, std::string& text, std::string& error) {
    return ReadInputFile(file, StageDataObject::MAX_FILE_BYTES, text, error);
}

bool ValidateMoves(const std::string& moves, std::string& error) {
    for (std::size_t at = 0; at < moves.size(); ++at) {
        const char move = moves[at];
        if (ParseDirection(move)) continue;
        // The whole character when it is one, else the byte (the message is escaped where it is printed).
        const std::size_t length = std::max<std::size_t>(1, Utf8Length(std::string_view(moves).substr(at)));
        error = "unknown move '" + moves.substr(at, length) + "' (moves are R, L, U and D)";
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
        // The file plays as stage N: what was read (never more than a stage file may hold) is
        // written where stage N's description is looked up.
        const auto assets = scratch.Path() / "assets";
        std::error_code error;
        std::filesystem::create_directories(assets / "Data", error);
        std::string text, why;
        if (!ReadStageFile(*options.stageFile, text, why)) {
            Log::Error("Stage file {} cannot be read: {}", options.stageFile->string(), why);
        } else {
            std::ofstream copy(assets / "Data" / ("Stage_" + std::to_string(options.stage) + ".json"), std::ios::binary);
            copy << text;
            if (!copy.flush()) Log::Error("Stage file {} cannot be copied for the replay", options.stageFile->string());
        }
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
        while (engine.Time() < kReplayGiveUpAfter) {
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
                if (stillFor >= kReplayStillFor) break;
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
