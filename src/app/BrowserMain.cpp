// The browser build's entry point: the same engine, scenes and stores as the desktop, on the
// page's canvas. The page's script (web/pre.js) has put the saved state from the browser's
// storage under /data before this runs; the packed data holds the stages, the UI pictures drawn
// by the native build, the fonts and the catalogues.
#include "app/lib/GameDriver.h"
#include "app/lib/PlayReport.h"
#include "platform/assets/AssetLoader.h"
#include "platform/audio/AudioBackend.h"
#include "platform/audio/DeferredAudioBackend.h"
#include "platform/audio/mixer/MixerAudioBackend.h"
#include "platform/gl/GlRenderer.h"
#include "platform/i18n/Translation.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/native/DesktopNativeServices.h"
#include "platform/native/JsonlAnalyticsBackend.h"
#include "platform/prefs/StoreSync.h"
#include "platform/runtime/Engine.h"
#include "platform/window/AlertDialog.h"
#include "platform/window/BrowserRunner.h"
#include "platform/window/NoticeBar.h"
#include "platform/window/Window.h"
#include "progress/UserData.h"
#include "puzzle/GameController.h"
#include "puzzle/Player.h"
#include "scenes/TitleScene.h"
#include "services/Ultility.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cmath>
#include <iostream>
#include <memory>
#include <string>

namespace quorvale {
namespace {

constexpr const char* kDataFolder = "/data";

// Everything the page keeps while it is open; the browser calls back into it after main returns.
struct Page {
    Window window;
    DeferredAudioBackend* audio = nullptr;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<BrowserRunner> runner;
    bool storeChanged = false;
};
Page* s_page = nullptr;

// Pages open in a new tab of the browser; an address the browser does not handle (the software
// centre's) opens nothing there.
bool OpenInBrowser(const std::vector<std::string>& argv, const DesktopPageOpener::ExitHandler& onExit) {
    if (argv.empty()) return false;
    const bool opened = EM_ASM_INT({ return window.open(UTF8ToString($0), '_blank', 'noopener') ? 1 : 0; },
                                   argv.back().c_str()) != 0;
    if (onExit) onExit(opened ? 0 : 1);
    return true;
}

// Opens the sound device the first time something is to be heard: by then the player has
// touched or pressed something (turning the sound on), as browsers require before they play.
void OpenSoundWhenAudible(DeferredAudioBackend& deferred) {
    deferred.OnFirstAudible([&deferred] {
        std::string error;
        std::unique_ptr<MixerAudioBackend> mixer = MixerAudioBackend::Open(error);
        if (!mixer) {
            Log::Info("No sound device ({}); the game plays silent", error);
            return;
        }
        for (const AudioClip* clip : deferred.KnownClips()) mixer->Load(*clip);
        deferred.Attach(std::move(mixer));
    });
}

int Start() {
    Log::SetVerbose(Log::VerboseFromEnvironment());
    AssetLoader::SetRoot("/share/quorvale/assets");
    Translation::Open("/share/locale");

    auto page = std::make_unique<Page>();
    double cssWidth = 0.0, cssHeight = 0.0;
    emscripten_get_element_css_size("#canvas", &cssWidth, &cssHeight);
    WindowOptions options;
    options.width = std::max(1, static_cast<int>(std::lround(cssWidth)));
    options.height = std::max(1, static_cast<int>(std::lround(cssHeight)));
    // The page is as large as the browser's viewport, whatever it is; the layout fits any shape.
    options.minimumWidth = options.minimumHeight = 1;
    std::string error;
    if (!page->window.Open(options, error)) {
        std::cerr << "quorvale: " << error << "\n";
        return 1;
    }
    UserData::Open(kDataFolder);
    Ultility::SetDataFolder(kDataFolder);
    StoreSync::SetListener([] {
        if (s_page) s_page->storeChanged = true;
    });

    auto deferred = std::make_unique<DeferredAudioBackend>();
    page->audio = deferred.get();
    OpenSoundWhenAudible(*page->audio);
    Audio::SetBackend(std::move(deferred));

    page->engine = std::make_unique<Engine>();
    Engine& engine = *page->engine;
    SetUpGameEngine(engine);
    Input& input = *engine.GetSystem<Input>();
    auto& renderer = engine.AddSystem<GlRenderer>(GlRendererOptions{});
    if (!renderer.Initialise(error)) {
        std::cerr << "quorvale: cannot draw on the page: " << error << "\n";
        return 1;
    }
    auto& dialog = engine.AddSystem<AlertDialog>(engine);
    auto& notices = engine.AddSystem<NoticeBar>(engine);
    // Questions in the game's own dialog, notices at the bottom of the page, pages in a new tab; a
    // page cannot quit itself, so Quit leaves it as it is.
    auto services = std::make_unique<DesktopNativeServices>(
        dialog, DesktopPageOpener(DesktopNativeServices::StorePageBase(nullptr), OpenInBrowser),
        [] { Log::Info("Quit asked for; the page stays open"); });
    services->SetNoticeSink([&engine, &notices](std::string text) {
        engine.MainThread().Post([&notices, text = std::move(text)] { notices.Show(text); });
    });
    Native::SetServices(std::move(services));
    // The event log beside the stores; it reaches the browser's storage with their next write.
    Analytics::SetBackend(std::make_unique<JsonlAnalyticsBackend>(kDataFolder));
    page->runner = std::make_unique<BrowserRunner>(engine, page->window, renderer, input);
    // What the stores committed goes to the browser's storage after the frame that committed it.
    page->runner->AfterFrame([] {
        if (!s_page->storeChanged) return;
        s_page->storeChanged = false;
        EM_ASM({ Module.quorvaleSyncStores(); });
    });
    engine.LoadScene(TitleScene::Name);
    s_page = page.release();
    s_page->runner->Start();
    return 0;
}

}  // namespace
}  // namespace quorvale

extern "C" {

// The page's state for its tests, as the desktop's "state" dump gives it, with the current stage
// and the frames run: a JSON text valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* quorvale_state() {
    static std::string text;
    nlohmann::json state = quorvale::PlayReport::State();
    state["currentStage"] = quorvale::UserData::GetCurrentStage();
    // The piece: its cell and whether it slides, so a test moves only once a move can be taken.
    const auto* game = quorvale::FindAnyObjectOfType<quorvale::GameController>();
    const quorvale::Player* player = game ? game->GetPlayer() : nullptr;
    if (player) {
        const glm::vec3 at = player->GetTransform().LocalPosition();
        state["piece"] = {{"cell", {std::lround(at.x), std::lround(at.z)}},
                          {"moving", player->IsMoving()},
                          {"playing", game->IsPlaying()},
                          {"coins", game->CurrentCoin()}};
    }
    if (quorvale::s_page) {
        state["frames"] = quorvale::s_page->runner->Frames();
        state["presents"] = quorvale::s_page->runner->Presents();
    }
    text = state.dump();
    return text.c_str();
}

}

int main() {
    try {
        return quorvale::Start();
    } catch (const std::exception& error) {
        std::cerr << "quorvale: the game stopped: " << error.what() << "\n";
        return 1;
    }
}
