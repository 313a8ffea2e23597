#include "app/lib/Application.h"

#include "app/lib/Paths.h"
#include "app/lib/Replay.h"
#include "platform/assets/AssetLoader.h"
#include "platform/input/Input.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/log/Log.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/HeadlessRunner.h"
#include "progress/UserData.h"
#include "scenes/BoardTemplates.h"
#include "scenes/GameScene.h"

#include <CLI/CLI.hpp>

#include <atomic>
#include <csignal>
#include <nlohmann/json.hpp>

#include <ostream>

namespace quorvale {

namespace {

std::atomic<bool> g_stopRequested{false};

extern "C" void RequestStop(int) { g_stopRequested = true; }

}  // namespace

std::optional<int> ParseCommandLine(const std::vector<std::string>& args, AppOptions& options, std::ostream& out,
                                    std::ostream& err) {
    CLI::App app{"Quorvale: slide the piece, collect every coin, never cross a cell twice.", "quorvale"};
    app.set_version_flag("--version", std::string("quorvale ") + QUORVALE_VERSION);
    std::string dataDir;
    int frames = 0;
    app.add_option("--data-dir", dataDir, "Folder for saved progress and screenshots")->type_name("DIR");
    app.add_flag("--headless", options.headless, "Run with no window, audio or GL, on a virtual clock");
    auto* framesOption = app.add_option("--frames", frames, "Run N frames, then exit")
                             ->type_name("N")
                             ->check(CLI::NonNegativeNumber);
    std::string stageFile;
    auto* stageOption = app.add_option("--stage", options.stage, "Stage to replay (default 1)")
                            ->type_name("N")
                            ->check(CLI::PositiveNumber);
    auto* stageFileOption =
        app.add_option("--stage-file", stageFile, "Replay this stage file as stage N")->type_name("FILE");
    auto* movesOption =
        app.add_option("--moves", options.moves, "Replay these moves: R, L, U, D (+x, -x, +z, -z)")->type_name("MOVES");
    auto* eagerOption = app.add_flag("--eager", options.eager, "Send each move as soon as the piece accepts one");
    bool json = false;
    auto* jsonOption = app.add_flag("--json", json, "Print the replay's outcome as one JSON object");
    try {
        std::vector<std::string> reversed(args.rbegin(), args.rend() - (args.empty() ? 0 : 1));
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        out << app.help();
        return 0;
    } catch (const CLI::CallForVersion&) {
        out << app.version() << "\n";
        return 0;
    } catch (const CLI::ParseError& error) {
        err << "quorvale: " << error.what() << "\nRun 'quorvale --help' for the options.\n";
        return 2;
    }
    if (!dataDir.empty()) options.dataDir = std::filesystem::path(dataDir);
    if (*framesOption) options.frames = frames;
    if (!stageFile.empty()) options.stageFile = std::filesystem::path(stageFile);
    options.replay = *movesOption || *jsonOption;
    auto refuse = [&err](const std::string& why) {
        err << "quorvale: " << why << "\nRun 'quorvale --help' for the options.\n";
        return 2;
    };
    const bool replayOnly = *stageOption || *stageFileOption || *movesOption || *eagerOption || *jsonOption;
    if (replayOnly && !options.replay) return refuse("--stage, --stage-file and --eager go with --moves or --json");
    if (options.replay && !options.headless) return refuse("a replay runs with --headless");
    if (options.replay && *framesOption) return refuse("--frames does not go with a replay");
    std::string badMoves;
    if (!ValidateMoves(options.moves, badMoves)) return refuse("--moves: " + badMoves);
    if (options.stageFile && !std::filesystem::is_regular_file(*options.stageFile))
        return refuse("--stage-file: no such file: " + options.stageFile->string());
    return std::nullopt;
}

int RunApplication(const AppOptions& options, std::ostream& out, std::ostream& err) {
    if (!options.headless) {
        err << "quorvale: this build has no window backend yet; run it with --headless\n";
        return 1;
    }
    AssetLoader::SetRoot(FindAssetsFolder());
    if (options.replay) {
        ReplayOptions replay;
        replay.stage = options.stage;
        replay.stageFile = options.stageFile;
        replay.moves = options.moves;
        replay.eager = options.eager;
        replay.dataDir = options.dataDir;
        out << RunReplay(replay).dump() << "\n";
        return 0;
    }
    const auto dataFolder = options.dataDir ? options.dataDir : DefaultDataFolder();
    if (!dataFolder) {
        err << "quorvale: no data folder: set HOME or XDG_DATA_HOME, or pass --data-dir DIR\n";
        return 1;
    }
    // A store that cannot be kept on disk falls back to memory with an error line of its own.
    UserData::Open(*dataFolder);

    Engine engine;
    engine.AddSystem<Input>();
    BoardTemplates::ConfigureLayers(engine.AddSystem<PhysicsWorld>());
    RegisterScenes(engine);
    engine.LoadScene(GameScene::Name);
    HeadlessRunner runner(engine);
    if (options.frames) {
        runner.RunFrames(*options.frames);
    } else {
        std::signal(SIGINT, RequestStop);
        std::signal(SIGTERM, RequestStop);
        runner.RunUntil(g_stopRequested);
    }
    UserData::SetStore(nullptr);
    return 0;
}

}  // namespace quorvale
