#include "app/lib/Application.h"

#include "app/lib/GameDriver.h"
#include "app/lib/Paths.h"
#include "app/lib/PlayReport.h"
#include "app/lib/Replay.h"
#include "app/lib/SharedStages.h"
#include "core/Stage.h"
#include "platform/assets/AssetLoader.h"
#include "platform/files/InputFile.h"
#include "platform/files/Printable.h"
#include "platform/audio/AudioBackend.h"
#include "platform/audio/DeferredAudioBackend.h"
#include "platform/audio/mixer/MixerAudioBackend.h"
#include "platform/i18n/Translation.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/native/DesktopNativeServices.h"
#include "platform/native/Clipboard.h"
#include "platform/native/JsonlAnalyticsBackend.h"
#include "platform/net/HttpClient.h"
#include "platform/native/NativeServices.h"
#include "platform/gl/GlProgram.h"
#include "platform/gl/GlRenderer.h"
#include "platform/gl/GlTextCache.h"
#include "platform/gl/PngEncoder.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/HeadlessRunner.h"
#include "platform/svg/SvgAtlas.h"
#include "platform/window/AlertDialog.h"
#include "platform/window/DesktopRunner.h"
#include "platform/window/InputScript.h"
#include "platform/window/NoticeBar.h"
#include "platform/window/Window.h"
#include "progress/UserData.h"
#include "puzzle/GameController.h"
#include "puzzle/StageDataObject.h"
#include "puzzle/model/StageChecker.h"
#include "scenes/GameScene.h"
#include "scenes/TitleScene.h"
#include "screens/DailyStageButton.h"
#include "screens/EditorSession.h"
#include "services/DailyDate.h"
#include "services/HouseAdNetwork.h"
#include "services/Ultility.h"

#include <cstdio>
#include <CLI/CLI.hpp>
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <cmath>
#include <csignal>
#include <fstream>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include <ostream>

namespace quorvale {

namespace {

std::atomic<bool> g_stopRequested{false};

extern "C" void RequestStop(int) { g_stopRequested = true; }

// Device services for the length of a window run; the headless ones come back when it ends, since
// the dialog and the runner they use go with the run.
struct DesktopServicesInstallation {
    DesktopServicesInstallation(Engine& engine, AlertDialog& dialog, NoticeBar& notices, DesktopRunner& runner) {
        DesktopPageOpener pages(DesktopNativeServices::StorePageBase(std::getenv(DesktopNativeServices::kStorePageSetting)));
        auto services =
            std::make_unique<DesktopNativeServices>(dialog, std::move(pages), [&runner] { runner.RequestStop(); });
        // From any thread: the notice is shown at the next frame.
        services->SetNoticeSink([&engine, &notices](std::string text) {
            engine.MainThread().Post([&notices, text = std::move(text)] { notices.Show(text); });
        });
        services->SetRumble([&runner](std::int64_t milliseconds) { return runner.Devices().Rumble(milliseconds); });
        Native::SetServices(std::move(services));
        Clipboard::SetWriter([](const std::string& text) { return SDL_SetClipboardText(text.c_str()) == 0; });
        Clipboard::SetReader([] {
            char* text = SDL_GetClipboardText();
            std::string out = text ? text : "";
            SDL_free(text);
            return out;
        });
        Ultility::SetPicturesFolder(PicturesFolder());
    }
    ~DesktopServicesInstallation() {
        Ultility::SetPicturesFolder(std::nullopt);
        Clipboard::SetWriter(nullptr);
        Clipboard::SetReader(nullptr);
        Native::SetServices(nullptr);
    }
    DesktopServicesInstallation(const DesktopServicesInstallation&) = delete;
    DesktopServicesInstallation& operator=(const DesktopServicesInstallation&) = delete;
};

// The sound device for the length of a window run, opened on a worker when something is first to
// be heard (opening takes a while, longest without a sound card; with sound and music switched off
// it is never opened); until then, and for good when none opens, sound waits on a stand-in. The worker also makes and converts the clips asked for so
// far (their samples are made there), and hands the device over on the main thread. The recording backend comes back when the
// run ends.
struct DesktopAudioInstallation {
    DesktopAudioInstallation() {
        auto deferred = std::make_unique<DeferredAudioBackend>();
        _deferred = deferred.get();
        Audio::SetBackend(std::move(deferred));
    }
    void OpenDeviceWhenAudible(MainThreadQueue& mainThread) {
        _deferred->OnFirstAudible([this, &mainThread] { OpenDevice(mainThread); });
    }
    void OpenDevice(MainThreadQueue& mainThread) {
        if (_opening.joinable()) return;
        _opening = std::thread([deferred = _deferred, clips = _deferred->KnownClips(), &mainThread] {
            std::string error;
            std::unique_ptr<MixerAudioBackend> mixer = MixerAudioBackend::Open(error);
            if (mixer) {
                for (const AudioClip* clip : clips) mixer->Load(*clip);
                // The queue's work is copyable: the device travels in a shared holder.
                auto device = std::make_shared<std::unique_ptr<MixerAudioBackend>>(std::move(mixer));
                mainThread.Post([deferred, device] { deferred->Attach(std::move(*device)); });
            } else {
                Log::Info("No sound device ({}); the game plays silent", error);
            }
            // SDL keeps its error text per thread and frees it only for threads of its own.
            SDL_TLSCleanup();
        });
    }
    // Waits for the worker; before the engine whose queue it posts to goes.
    void Finish() {
        if (_opening.joinable()) _opening.join();
    }
    ~DesktopAudioInstallation() {
        Finish();
        Audio::SetBackend(nullptr);
    }
    DesktopAudioInstallation(const DesktopAudioInstallation&) = delete;
    DesktopAudioInstallation& operator=(const DesktopAudioInstallation&) = delete;

private:
    DeferredAudioBackend* _deferred;
    std::thread _opening;
};

}  // namespace

std::optional<int> ParseCommandLine(const std::vector<std::string>& args, AppOptions& options, std::ostream& out,
                                    std::ostream& err) {
    CLI::App app{"Quorvale: slide the piece, collect every coin, never cross a cell twice.", "quorvale"};
    app.set_version_flag("--version", std::string("quorvale ") + QUORVALE_VERSION);
    std::string dataDir;
    int frames = 0;
    auto* dataDirOption =
        app.add_option("--data-dir", dataDir, "Folder for saved progress and screenshots")->type_name("DIR");
    app.add_flag("--headless", options.headless, "Run with no window, audio or GL, on a virtual clock");
    auto* framesOption = app.add_option("--frames", frames, "Run N frames, then exit")
                             ->type_name("N")
                             ->check(CLI::NonNegativeNumber);
    std::string stageFile;
    auto* stageOption =
        app.add_option("--stage", options.stage,
                       "Stage to play, 1 to " + std::to_string(STAGE_COUNT) +
                           ": in the window or headless it becomes the current stage; with --moves, the stage "
                           "replayed (default 1)")
            ->type_name("N");
    auto* stageFileOption =
        app.add_option("--stage-file", stageFile, "Replay this stage file as stage N")->type_name("FILE");
    auto* movesOption =
        app.add_option("--moves", options.moves, "Replay these moves: R, L, U, D (+x, -x, +z, -z)")->type_name("MOVES");
    auto* eagerOption = app.add_flag("--eager", options.eager, "Send each move as soon as the piece accepts one");
    std::string scriptFile;
    auto* scriptOption =
        app.add_option("--script", scriptFile, "Play timed input events from FILE in the window")->type_name("FILE");
    std::string size;
    auto* sizeOption =
        app.add_option("--size", size, "Open the window WIDTHxHEIGHT points large (default 450x800)")
            ->type_name("WxH");
    app.add_flag("--verbose", options.verbose, "Log what the game does on stderr, not only warnings and errors");
    app.add_flag("--no-ads", options.noAds, "Turn ads off for good: stores REMOVE_ADS = 1 in the data folder");
    std::string playCode;
    auto* playCodeOption =
        app.add_option("--play-code", playCode, "Play the stage of this share code (kept in the data folder's stages/)")
            ->type_name("CODE");
    std::string daily;
    auto* dailyOption = app.add_option("--daily", daily, "Play the daily stage of a UTC day (default today)")
                            ->type_name("[YYYY-MM-DD]")
                            ->expected(0, 1);
    std::string editFile;
    auto* editOption = app.add_option("--edit", editFile, "Open the stage editor, with this stage file when one is given")
                           ->type_name("[FILE]")
                           ->expected(0, 1);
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
        err << "quorvale: " << Printable(error.what()) << "\nRun 'quorvale --help' for the options.\n";
        return 2;
    }
    if (!dataDir.empty()) options.dataDir = std::filesystem::path(dataDir);
    if (*framesOption) options.frames = frames;
    if (!stageFile.empty()) options.stageFile = std::filesystem::path(stageFile);
    if (*playCodeOption) options.playCode = playCode;
    if (*dailyOption) options.daily = daily;
    if (*editOption) {
        options.edit = true;
        if (!editFile.empty()) options.editFile = std::filesystem::path(editFile);
    }
    if (*scriptOption) options.script = std::filesystem::path(scriptFile);
    options.replay = *movesOption || *jsonOption;
    auto refuse = [&err](const std::string& why) {
        err << "quorvale: " << Printable(why) << "\nRun 'quorvale --help' for the options.\n";
        return 2;
    };
    if (*sizeOption) {
        int width = 0, height = 0;
        char x = 0, rest = 0;
        if (std::sscanf(size.c_str(), "%d%c%d%c", &width, &x, &height, &rest) != 3 || x != 'x')
            return refuse("--size: give the size as WIDTHxHEIGHT, such as 1920x1080");
        if (width < Window::kMinimumWidth || height < Window::kMinimumHeight || width > 16384 || height > 16384)
            return refuse("--size: the window is " + std::to_string(Window::kMinimumWidth) + "x" +
                          std::to_string(Window::kMinimumHeight) + " points at least and 16384x16384 at most");
        if (options.headless) return refuse("--size goes with the window; it does not go with --headless");
        options.windowWidth = width;
        options.windowHeight = height;
    }
    if (*stageOption && !IsStageNumber(options.stage))
        return refuse("--stage: stage must be 1 to " + std::to_string(STAGE_COUNT));
    if (*dataDirOption && dataDir.empty()) return refuse("--data-dir: the folder name is empty");
    options.startStage = *stageOption && !options.replay;
    if (*playCodeOption || *dailyOption) {
        if (*playCodeOption && *dailyOption) return refuse("--play-code and --daily each choose the stage; give one");
        if (*stageFileOption || *stageOption) return refuse("--play-code and --daily choose the stage; --stage and --stage-file do not go with them");
        if (*dailyOption && !daily.empty() && !IsDayText(daily))
            return refuse("--daily: give the day as YYYY-MM-DD, 1970 or later");
    }
    const bool replayOnly = *stageFileOption || *movesOption || *eagerOption || *jsonOption;
    if (replayOnly && !options.replay) return refuse("--stage-file and --eager go with --moves or --json");
    if (options.replay && !options.headless) return refuse("a replay runs with --headless");
    if (options.replay && *framesOption) return refuse("--frames does not go with a replay");
    std::string badMoves;
    if (!ValidateMoves(options.moves, badMoves)) return refuse("--moves: " + badMoves);
    if (options.script && options.headless) return refuse("--script plays in the window; it does not go with --headless");
    if (*scriptOption)
        if (auto problem = InputFileProblem(scriptFile)) return refuse("--script: " + *problem + ": " + scriptFile);
    if (*editOption) {
        if (options.headless || options.replay) return refuse("--edit opens the editor in the window; it does not go with --headless or a replay");
        if (*playCodeOption || *dailyOption) return refuse("--edit does not go with --play-code or --daily");
        if (options.editFile)
            if (auto problem = InputFileProblem(editFile)) return refuse("--edit: " + *problem + ": " + editFile);
    }
    if (*stageFileOption)
        if (auto problem = InputFileProblem(stageFile)) return refuse("--stage-file: " + *problem + ": " + stageFile);
    return std::nullopt;
}

JsonlAnalyticsOptions AnalyticsOptionsFromEnvironment() {
    JsonlAnalyticsOptions options;
    if (const char* collector = std::getenv("QUORVALE_ANALYTICS_COLLECTOR")) options.collectorAddress = collector;
    // One short POST per batch, on the analytics worker; no redirects are followed.
    options.send = [](const std::string& address, const std::string& body, const std::atomic<bool>& stop) {
        const HttpResponse response = HttpClient::Perform(HttpRequest(address, body, "application/x-ndjson"),
                                                          HttpLimits{2000, 5000, 64 * 1024, 0}, &stop);
        return !response.networkError && response.status >= 200 && response.status < 300;
    };
    return options;
}

namespace {

// Opens the saved state in the data folder; false (with a line on err) when there is none.
bool OpenSavedState(const AppOptions& options, std::ostream& err) {
    const auto dataFolder = options.dataDir ? options.dataDir : DefaultDataFolder();
    if (!dataFolder) {
        err << "quorvale: no data folder: set HOME or XDG_DATA_HOME, or pass --data-dir DIR\n";
        return false;
    }
    // A store that cannot be kept on disk falls back to memory with an error line of its own.
    UserData::Open(*dataFolder);
    Ultility::SetDataFolder(*dataFolder);
    if (options.noAds) UserData::SetRemoveAds(1);
    Analytics::SetBackend(std::make_unique<JsonlAnalyticsBackend>(*dataFolder, AnalyticsOptionsFromEnvironment()));
    if (options.startStage) {
        // As if the stage had been chosen: it becomes the current one.
        UserData::ChooseStage(options.stage);
    }
    return true;
}

// Writes what is queued and closes the saved state. Progress that could not be saved (a full
// disk, another copy's lock) is said on the terminal as well as in the log, since the game's
// window is gone by then.
void CloseSavedState(std::ostream& err) {
    Analytics::SetBackend(nullptr);
    PreferenceStore& store = UserData::Store();
    store.Flush();
    if (const std::size_t unsaved = store.UnsavedWrites())
        err << "quorvale: " << unsaved << " changes to your progress could not be saved and are lost; "
            << "the preference store's error line says why\n";
    UserData::SetStore(nullptr);
}

// The game's icon for the window, drawn from the installed SVG (beside the assets, in icon/).
void LoadWindowIcon(WindowOptions& windowOptions) {
    // The icon is drawn 256 units square: a quarter pixel a unit gives the 64 pixels desktops use.
    constexpr float kPixelsPerUnit = 0.25f;
    SvgAtlas atlas;
    std::string error;
    const auto folder = AssetLoader::Root().parent_path() / "icon";
    const AtlasSprite* icon = nullptr;
    // Through the atlas cache, so a start that finds it there loads no SVG library for the icon.
    const auto cache = DefaultCacheFolder();
    const bool built = cache ? atlas.BuildCached(folder, kPixelsPerUnit, *cache, error) : atlas.Build(folder, kPixelsPerUnit, error);
    if (built && !atlas.Names().empty()) icon = atlas.Find(atlas.Names().front());
    if (!icon || icon->width != icon->height || icon->width <= 0) {
        Log::Info("No window icon in {}", folder.string());
        return;
    }
    const int kSide = icon->width;
    const std::vector<std::uint8_t> pixels = atlas.PicturePixels(*icon);
    if (pixels.empty()) {
        Log::Info("No window icon: its pixels cannot be read");
        return;
    }
    // The picture's pixels, with the alpha taken back out of the colours.
    windowOptions.iconSide = kSide;
    windowOptions.iconRgba.resize(static_cast<std::size_t>(kSide) * kSide * 4);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const std::size_t from = (static_cast<std::size_t>(y) * kSide + x) * 4;
            const std::size_t to = from;
            const int alpha = pixels[from + 3];
            for (int c = 0; c < 3; ++c)
                windowOptions.iconRgba[to + c] =
                    static_cast<std::uint8_t>(alpha ? std::min(255, pixels[from + c] * 255 / alpha) : 0);
            windowOptions.iconRgba[to + 3] = static_cast<std::uint8_t>(alpha);
        }
}

int RunHeadless(const AppOptions& options) {
    GameDriver driver;
    driver.GetEngine().LoadScene(TitleScene::Name);
    HeadlessRunner& runner = driver.Runner();
    if (options.frames) {
        runner.RunFrames(*options.frames);
    } else {
        std::signal(SIGINT, RequestStop);
        std::signal(SIGTERM, RequestStop);
        runner.RunUntil(g_stopRequested);
    }
    return 0;
}

int RunDesktop(const AppOptions& options, std::optional<InputScript> script, Window& window, std::ostream& out,
               std::ostream& err) {
    PngEncoder::Register();
    // Before the engine, so the sound device outlives every source that plays on it.
    DesktopAudioInstallation audio;
    Engine engine;
    SetUpGameEngine(engine);
    Input& input = *engine.GetSystem<Input>();
    GlRendererOptions rendering;
    rendering.cacheFolder = DefaultCacheFolder().value_or(std::filesystem::path());
    // Linked shader programs are read back from there on later runs instead of compiled.
    if (!rendering.cacheFolder.empty()) GlProgram::SetBinaryFolder(rendering.cacheFolder / "programs");
    auto& renderer = engine.AddSystem<GlRenderer>(std::move(rendering));
    std::string error;
    if (!renderer.Initialise(error)) {
        err << "quorvale: cannot draw in the window: " << error << "\n";
        return 1;
    }
    // A scripted run reports how it went, as a replay does.
    PlayReport* report = script ? &engine.AddSystem<PlayReport>() : nullptr;
    auto& dialog = engine.AddSystem<AlertDialog>(engine);
    auto& notices = engine.AddSystem<NoticeBar>(engine);
    DesktopRunner runner(engine, window, renderer, input);
    const DesktopServicesInstallation services(engine, dialog, notices, runner);
    engine.LoadScene(TitleScene::Name);
    runner.OnKey(KeyCode::F12, [&engine] { engine.Routines().Start(Ultility::KeepScreenshot()); });
    if (script) {
        runner.SetScript(std::move(*script));
        runner.SetStateWriter([](const std::filesystem::path& file) {
            std::ofstream stateFile(file);
            stateFile << PlayReport::State().dump() << "\n";
            if (!stateFile) Log::Error("State {}: cannot be written", file.string());
        });
    }
    if (options.frames) runner.SetFrameLimit(*options.frames);
    audio.OpenDeviceWhenAudible(engine.MainThread());
    std::signal(SIGINT, RequestStop);
    std::signal(SIGTERM, RequestStop);
    const int status = runner.Run(g_stopRequested);
    audio.Finish();
    if (report) out << report->Summary().dump() << "\n";
    return status;
}

}  // namespace

int RunApplication(const AppOptions& options, std::ostream& out, std::ostream& err) {
    Log::SetVerbose(options.verbose || Log::VerboseFromEnvironment());
    // Here on the main thread, before any worker can make a request, when an address to fetch
    // from or post to is set; otherwise the HTTP library is never loaded.
    for (const char* setting : {"QUORVALE_AD_SERVER", "QUORVALE_ANALYTICS_COLLECTOR", "QUORVALE_CROSS_PROMOTION_DOCUMENT"})
        if (const char* value = std::getenv(setting); value && *value) HttpClient::Startup();
    AssetLoader::SetRoot(FindAssetsFolder());
    // <prefix>/share/quorvale/assets beside <prefix>/share/locale.
    Translation::Open(AssetLoader::Root().parent_path().parent_path() / "locale");
    if (options.replay) {
        ReplayOptions replay;
        replay.stage = options.stage;
        replay.stageFile = options.stageFile;
        std::optional<SharedStageFile> shared;
        if (options.playCode || options.daily) {
            std::string error;
            shared = options.playCode ? StageFileOfCode(*options.playCode, options.dataDir, error)
                                      : StageFileOfDay(*options.daily, error);
            if (!shared) {
                err << "quorvale: " << (options.playCode ? "--play-code: " : "--daily: ") << Printable(error)
                    << "\n";
                return 2;
            }
            replay.stageFile = shared->File();
        }
        replay.moves = options.moves;
        replay.eager = options.eager;
        replay.dataDir = options.dataDir;
        if (options.stageFile) {
            // Refused before anything is copied: the size is looked at first.
            std::string text, why;
            if (!ReadStageFile(*options.stageFile, text, why)) {
                err << "quorvale: --stage-file: " << Printable(why) << ": " << Printable(options.stageFile->string())
                    << "\n";
                return 2;
            }
        }
        const nlohmann::json report = RunReplay(replay);
        out << report.dump() << "\n";
        // A replay with no board to play has failed, whatever it printed.
        return report.value("outcome", "") == "no-board" ? 1 : 0;
    }
    if (options.playCode || options.daily) {
        // The stage is played wherever a stage is chosen in this run; a code is kept in the data
        // folder's stages/ first.
        std::string error;
        const auto dataFolder = options.dataDir ? options.dataDir : DefaultDataFolder();
        const auto shared = options.playCode ? StageFileOfCode(*options.playCode, dataFolder, error)
                                             : StageFileOfDay(*options.daily, error);
        std::shared_ptr<const StageDataObject> stage;
        if (shared) {
            stages::LoadedStage loaded = stages::ReadStageFile(shared->File());
            if (loaded.data) stage = std::make_shared<const StageDataObject>(std::move(*loaded.data));
            error = loaded.error;
        }
        if (!stage) {
            err << "quorvale: " << (options.playCode ? "--play-code: " : "--daily: ")
                << Printable(error.empty() ? "the stage cannot be read" : error) << "\n";
            return 2;
        }
        GameController::SetGuestStage(stage);
        // The daily stage's clears keep the day's best time.
        if (options.daily) GameController::SetGuestDay(options.daily->empty() ? DailyDate::Today() : *options.daily);
    }
    // The stage grid's Daily stage is made by the stage generator.
    DailyStageButton::SetMaker(DailyStageOf);
    if (options.edit) {
        std::string error;
        if (!EditorSession::OpenAtStart(options.editFile, error)) {
            err << "quorvale: --edit: " << Printable(error) << "\n";
            return 2;
        }
    }
    if (options.headless) {
        if (!OpenSavedState(options, err)) return 1;
        const int status = RunHeadless(options);
        CloseSavedState(err);
        return status;
    }

    std::optional<InputScript> script;
    if (options.script) {
        std::string error;
        script = InputScript::Load(*options.script, error);
        if (!script) {
            err << "quorvale: --script: " << Printable(error) << "\n";
            return 2;
        }
    }
    // Fontconfig reads its configuration while the display and the window open.
    GlTextCache::Prefetch(GlRendererOptions().fontFamily);
    if (const auto why = Window::CheckDisplay()) {
        err << "quorvale: " << *why << "; run it with --headless to play without a window\n";
        return 1;
    }
    // The window outlives the engine, so GL resources go while their context is still current.
    Window window;
    std::string error;
    WindowOptions windowOptions;
    // Sizes are points of the desktop's scale; on a HiDPI X11 display the window has that many
    // more pixels, and the UI pictures are drawn for them.
    const float scale = Window::DisplayScale();
    const glm::ivec2 size = Window::FitToDisplay(
        {options.windowWidth.value_or(windowOptions.width), options.windowHeight.value_or(windowOptions.height)},
        scale);
    windowOptions.width = size.x;
    windowOptions.height = size.y;
    windowOptions.minimumWidth = static_cast<int>(std::lround(Window::kMinimumWidth * scale));
    windowOptions.minimumHeight = static_cast<int>(std::lround(Window::kMinimumHeight * scale));
    if (scale != 1.0f) Log::Info("Display scale {:.2f}: the window opens {} x {} pixels", scale, size.x, size.y);
    LoadWindowIcon(windowOptions);
    if (!window.Open(windowOptions, error)) {
        err << "quorvale: " << error << "\n";
        return 1;
    }
    if (!OpenSavedState(options, err)) return 1;
    const int status = RunDesktop(options, std::move(script), window, out, err);
    CloseSavedState(err);
    return status;
}

}  // namespace quorvale
