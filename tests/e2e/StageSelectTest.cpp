// The stage selection in the real binary and window, worked with real mouse clicks: from the title
// to the grid, a page right and back, a locked stage that stays shut, then stage 2 through the
// loading screen and played to a clear.
#include "platform/prefs/SqlitePreferenceStore.h"
#include "support/PngFile.h"
#include "support/Process.h"
#include "support/TempDir.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

namespace quorvale::test {
namespace {

struct Rgb {
    int r, g, b;
};

// A screenshot of the 450 × 800 window, read at canvas points (750 × 1334, origin bottom-left).
class Screen {
public:
    explicit Screen(const std::filesystem::path& file) : _surface(test::LoadPngSurface(file), SDL_FreeSurface) {
        if (_surface) _surface.reset(SDL_ConvertSurfaceFormat(_surface.get(), SDL_PIXELFORMAT_RGB24, 0));
    }
    bool IsLoaded() const { return _surface != nullptr; }
    Rgb AtCanvas(float x, float y) const {
        const float scale = static_cast<float>(_surface->w) / 750.0f;
        const int px = static_cast<int>(x * scale);
        const int py = _surface->h - 1 - static_cast<int>(y * scale);
        const auto* row = static_cast<const Uint8*>(_surface->pixels) + py * _surface->pitch;
        return {row[px * 3], row[px * 3 + 1], row[px * 3 + 2]};
    }

private:
    std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> _surface;
};

// The tiles' looks told apart by colour: the open tile is a pale mint (green above red and blue),
// the locked one lavender (blue well above green).
bool LooksOpen(Rgb c) { return c.g > c.r + 5 && c.g > c.b; }
bool LooksLocked(Rgb c) { return c.b > c.g + 12; }

nlohmann::json ReadState(const std::filesystem::path& file) {
    std::ifstream in(file);
    return nlohmann::json::parse(in, nullptr, false);
}

bool OnScreen(const nlohmann::json& state, const std::string& panel) {
    if (!state.is_object()) return false;
    for (const auto& shown : state["panels"])
        if (shown == panel) return true;
    return false;
}

// Canvas points of the stage selection.
constexpr float kTitleStagesButton[2] = {375.0f, 650.0f};
constexpr float kRightArrow[2] = {658.0f, 675.0f};
constexpr float kLeftArrow[2] = {92.0f, 675.0f};
// Slots 1 and 4 of the page: the top row's middle and the middle of the grid.
constexpr float kSlot1[2] = {375.0f, 850.0f};
constexpr float kSlot4[2] = {375.0f, 675.0f};
// A point on the first tile clear of its number and padlock.
constexpr float kSlot0Face[2] = {225.0f - 38.0f, 850.0f + 38.0f};

std::string Click(const float at[2]) { return "click " + std::to_string(at[0]) + " " + std::to_string(at[1]); }

TEST(StageSelectEndToEnd, ClicksPageTheGridAndChooseStageTwoThroughTheLoadingScreen) {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display";
    TempDir dir;
    const auto file = [&](const char* name) { return (dir / name).string(); };
    // Stage 1 cleared as the headless game clears it: stage 2 is current.
    const ProcessResult cleared = RunProcess({QUORVALE_BINARY, "--headless", "--stage", "1", "--moves", "RUL",
                                              "--data-dir", (dir / "data").string()});
    ASSERT_EQ(cleared.status, 0) << cleared.err;

    // Each step once the game has come to rest after the one before (the script's settle), however
    // slow its frames; `after` plays one a fixed time after the one before instead.
    std::string script;
    double at = 0.0;
    const auto then = [&](const std::string& event) {
        script += std::to_string(at) + " settle\n0 " + event + "\n";
        at = 0.0;
    };
    const auto after = [&](double seconds, const std::string& event) {
        at += seconds;
        script += std::to_string(at) + " " + event + "\n";
    };
    then(Click(kTitleStagesButton));
    then("state " + file("grid.json"));
    after(0.0, "screenshot " + file("page1.png"));
    then(Click(kRightArrow));
    then("screenshot " + file("page2.png"));
    then(Click(kLeftArrow));
    then("screenshot " + file("back.png"));
    then(Click(kSlot4));  // stage 5: locked
    then("state " + file("locked.json"));
    then(Click(kSlot1));  // stage 2
    // The loading screen while it loads, and 2.6 s after the choice, still up for its minimum.
    after(0.4, "state " + file("loading.json"));
    after(0.0, "screenshot " + file("loading.png"));
    after(2.2, "state " + file("still.json"));
    then("state " + file("play.json"));
    then("swipe R");
    then("swipe U");
    then("swipe L");
    then("quit");
    std::ofstream(dir / "script.txt") << script;

    const ProcessResult run =
        RunProcess({QUORVALE_BINARY, "--data-dir", (dir / "data").string(), "--script", (dir / "script.txt").string()});
    ASSERT_EQ(run.status, 0) << run.err;

    const auto grid = ReadState(dir / "grid.json");
    EXPECT_TRUE(OnScreen(grid, "LevelPanel")) << grid.dump();
    EXPECT_FALSE(OnScreen(grid, "TitlePanel")) << grid.dump();

    const Screen page1(dir / "page1.png"), page2(dir / "page2.png"), back(dir / "back.png");
    ASSERT_TRUE(page1.IsLoaded() && page2.IsLoaded() && back.IsLoaded());
    EXPECT_TRUE(LooksOpen(page1.AtCanvas(kSlot0Face[0], kSlot0Face[1]))) << "stage 1, cleared";
    EXPECT_TRUE(LooksLocked(page2.AtCanvas(kSlot0Face[0], kSlot0Face[1]))) << "stage 10 after a page right";
    EXPECT_TRUE(LooksOpen(back.AtCanvas(kSlot0Face[0], kSlot0Face[1]))) << "stage 1 again after a page left";

    const auto locked = ReadState(dir / "locked.json");
    EXPECT_TRUE(OnScreen(locked, "LevelPanel")) << locked.dump();
    EXPECT_FALSE(OnScreen(locked, "LoadingPanel")) << "a locked stage does nothing";
    EXPECT_EQ(locked["current_stage"], 2);

    const auto loading = ReadState(dir / "loading.json"), still = ReadState(dir / "still.json");
    EXPECT_TRUE(OnScreen(loading, "LoadingPanel")) << loading.dump();
    EXPECT_TRUE(OnScreen(still, "LoadingPanel")) << "2.6 s after the choice the loading screen is still up";
    const Screen loadingShot(dir / "loading.png");
    ASSERT_TRUE(loadingShot.IsLoaded());
    // The bar runs across the loading card, above the rectangle shown in the middle while loading.
    const Rgb filled = loadingShot.AtCanvas(375.0f - 180.0f, 1115.0f), empty = loadingShot.AtCanvas(375.0f + 205.0f, 1115.0f);
    EXPECT_GT(filled.b, filled.r + 60) << "the bar is filled in its blue on the left";
    EXPECT_LT(empty.b, empty.r + 40) << "and shows its grey track at the right end";

    const auto play = ReadState(dir / "play.json");
    EXPECT_FALSE(OnScreen(play, "LoadingPanel")) << play.dump();
    EXPECT_TRUE(OnScreen(play, "GamePanel")) << play.dump();
    EXPECT_EQ(play["current_stage"], 2);

    const auto report = nlohmann::json::parse(run.out, nullptr, false);
    ASSERT_TRUE(report.is_object()) << run.out;
    EXPECT_EQ(report["outcome"], "cleared") << "stage 2 was played";
    auto store = SqlitePreferenceStore::Open(dir / "data" / "prefs.sqlite3");
    EXPECT_EQ(store->GetInt("STAGE_CLEAR_2", 0), 1);
    EXPECT_EQ(store->GetInt("CURRENT_STAGE", 1), 3);
}

}  // namespace
}  // namespace quorvale::test
