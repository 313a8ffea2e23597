// The browser build's entry point: the same engine, scenes and stores as the desktop, on the
// page's canvas. The page's script (web/pre.js) has put the saved state from the browser's
// storage under /data before this runs; the packed data holds the stages, the UI pictures drawn
// by the native build, the fonts and the catalogues.
#include "app/lib/Application.h"
#include "app/lib/GameDriver.h"
#include "app/lib/PlayReport.h"
#include "platform/assets/AssetLoader.h"
#include "platform/audio/AudioBackend.h"
#include "platform/audio/DeferredAudioBackend.h"
#include "platform/audio/mixer/MixerAudioBackend.h"
#include "platform/gl/GlRenderer.h"
#include "platform/gl/PngEncoder.h"
#include "platform/i18n/Translation.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/native/Clipboard.h"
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
#include "platform/ui/InputField.h"
#include "screens/CustomStagesScreen.h"
#include "scenes/TitleScene.h"
#include "services/Ultility.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cmath>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

// The page's JavaScript inside EM_ASM names its arguments $0, $1, …
#pragma clang diagnostic ignored "-Wdollar-in-identifier-extension"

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

// Store pages are web pages in the browser: the software centre's address means nothing there.
constexpr const char* kWebStorePageBase = "https://morbrant.example/quorvale/apps/";

// QUORVALE_STORE_PAGE_BASE when it is an http(s) address, else the game's own store pages.
std::string StorePageBase() {
    const std::string base = DesktopNativeServices::StorePageBase(std::getenv(DesktopNativeServices::kStorePageSetting));
    return DesktopPageOpener::IsValidWebAddress(base) ? base : kWebStorePageBase;
}

// Pages open in a new tab, from the frame that handled the click or key (the browser still counts
// that as the player's gesture). The new tab gets no handle on the game's: "noopener" would do the
// same, but then the browser answers null whether it opened the tab or not.
bool OpenInBrowser(const std::vector<std::string>& argv, const DesktopPageOpener::ExitHandler& onExit) {
    if (argv.empty()) return false;
    const bool opened = EM_ASM_INT({
        var tab = window.open(UTF8ToString($0), '_blank');
        if (!tab) return 0;
        tab.opener = null;
        return 1;
    }, argv.back().c_str()) != 0;
    if (onExit) onExit(opened ? 0 : 1);
    return true;
}

// The browser's clipboard. Writing needs the player's gesture, which the frame that handles a
// click or key still has; without it, or without the permission, the text is refused at once and
// the game says so as the desktop does without a clipboard. A refusal the browser gives later is
// told as a notice. Reading: a paste (Ctrl+V, or the phone's paste) hands its text to the game,
// into the code field when it is showing; the Paste button shows the last text pasted and asks
// the browser for the clipboard's, which fills the field when (and if) the browser gives it.
std::string s_pasted;
bool s_delivering = false;

void InstallClipboard() {
    Clipboard::SetWriter([](const std::string& text) { return EM_ASM_INT({ return Module.quorvaleCopy(UTF8ToString($0)) ? 1 : 0; }, text.c_str()) != 0; });
    Clipboard::SetReader([] {
        if (!s_delivering) EM_ASM({ Module.quorvaleReadClipboard(); });
        return s_pasted;
    });
}

// Kept screenshots (F12) and the share's picture are offered as a download of the page.
bool OfferDownload(const std::vector<std::uint8_t>& png, const std::string& name) {
    return EM_ASM_INT({
        // A copy: the game's memory is shared between threads, which a Blob does not take.
        var bytes = new Uint8Array(wasmMemory.buffer).slice($0, $0 + $1);
        var link = document.createElement('a');
        link.href = URL.createObjectURL(new Blob([bytes], { type: 'image/png' }));
        link.download = UTF8ToString($2);
        document.body.appendChild(link);
        link.click();
        link.remove();
        setTimeout(function () { URL.revokeObjectURL(link.href); }, 60000);
        Module.quorvaleDownloads.push({ name: link.download, bytes: bytes.length });
        return 1;
    }, png.data(), png.size(), name.c_str()) != 0;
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
        dialog, DesktopPageOpener(StorePageBase(), OpenInBrowser),
        [] { Log::Info("Quit asked for; the page stays open"); });
    services->SetNoticeSink([&engine, &notices](std::string text) {
        engine.MainThread().Post([&notices, text = std::move(text)] { notices.Show(text); });
    });
    Native::SetServices(std::move(services));
    InstallClipboard();
    // Screenshots are encoded as on the desktop, then offered as a download.
    PngEncoder::Register();
    Ultility::SetPictureOffer(OfferDownload);
    // The event log beside the stores, posted to a collector when the page's address names one. A
    // written line is saved to the browser's storage a little later (web/pre.js batches them).
    JsonlAnalyticsOptions analytics = AnalyticsOptionsFromEnvironment();
    analytics.written = [] { MAIN_THREAD_ASYNC_EM_ASM({ Module.quorvaleLogWritten(); }); };
    Analytics::SetBackend(std::make_unique<JsonlAnalyticsBackend>(kDataFolder, std::move(analytics)));
    page->runner = std::make_unique<BrowserRunner>(engine, page->window, renderer, input);
    // What the stores committed goes to the browser's storage after the frame that committed it.
    page->runner->AfterFrame([] {
        if (!s_page->storeChanged) return;
        s_page->storeChanged = false;
        EM_ASM({ Module.quorvaleSyncStores(); });
    });
    page->runner->OnKey(KeyCode::F12, [&engine] { engine.Routines().Start(Ultility::KeepScreenshot()); });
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
    // What "Enter a code" holds, when it is showing.
    const auto* yourStages = quorvale::FindAnyObjectOfType<quorvale::CustomStagesScreen>();
    if (yourStages && yourStages->CodeField && yourStages->Object().ActiveInHierarchy())
        state["codeField"] = yourStages->CodeField->text;
    if (quorvale::s_page) {
        state["frames"] = quorvale::s_page->runner->Frames();
        state["presents"] = quorvale::s_page->runner->Presents();
    }
    text = state.dump();
    return text.c_str();
}

// The page's main thread: text the player pasted (or the clipboard's, once the browser gave it),
// put into the code field when "Enter a code" is showing.
EMSCRIPTEN_KEEPALIVE void quorvale_pasted(const char* text) {
    quorvale::s_pasted = text ? text : "";
    auto* screen = quorvale::FindAnyObjectOfType<quorvale::CustomStagesScreen>();
    if (!screen || !screen->CodeField || !screen->Object().ActiveInHierarchy()) return;
    quorvale::s_delivering = true;
    screen->Paste();
    quorvale::s_delivering = false;
}

// The page's main thread: the browser refused text the game had handed to the clipboard.
EMSCRIPTEN_KEEPALIVE void quorvale_clipboard_refused() {
    quorvale::Native::Services().ShowNotice(quorvale::Tr("The browser did not let the game use the clipboard."));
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
