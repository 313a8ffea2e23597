// The real binary in a real window (under Xvfb in CI), played with scripted input events.
#include "platform/prefs/SqlitePreferenceStore.h"
#include "support/PngFile.h"
#include "support/Process.h"
#include "support/TempDir.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <string>

namespace quorvale::test {
namespace {

struct Rgb {
    int r, g, b;
};

// A decoded screenshot.
class Shot {
public:
    explicit Shot(const std::filesystem::path& file) : _surface(test::LoadPngSurface(file), SDL_FreeSurface) {
        if (_surface) _surface.reset(SDL_ConvertSurfaceFormat(_surface.get(), SDL_PIXELFORMAT_RGB24, 0));
    }
    bool IsLoaded() const { return _surface != nullptr; }
    int Width() const { return _surface->w; }
    int Height() const { return _surface->h; }
    Rgb At(int x, int y) const {
        const auto* row = static_cast<const Uint8*>(_surface->pixels) + y * _surface->pitch;
        return {row[x * 3], row[x * 3 + 1], row[x * 3 + 2]};
    }
    // Mean colour of a square around (x, y).
    Rgb Around(int x, int y, int radius = 6) const {
        long r = 0, g = 0, b = 0, n = 0;
        for (int dy = -radius; dy <= radius; ++dy)
            for (int dx = -radius; dx <= radius; ++dx) {
                const Rgb c = At(x + dx, y + dy);
                r += c.r, g += c.g, b += c.b, ++n;
            }
        return {static_cast<int>(r / n), static_cast<int>(g / n), static_cast<int>(b / n)};
    }
    int DistinctColours() const {
        std::set<int> seen;
        for (int y = 0; y < Height(); y += 7)
            for (int x = 0; x < Width(); x += 7) {
                const Rgb c = At(x, y);
                seen.insert((c.r / 8) << 10 | (c.g / 8) << 5 | (c.b / 8));
            }
        return static_cast<int>(seen.size());
    }

private:
    std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> _surface;
};

int Difference(Rgb a, Rgb b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }

bool HaveDisplay() { return std::getenv("DISPLAY") != nullptr; }

struct GameRun {
    ProcessResult process;
    nlohmann::json report;
};

// Runs the game on a fresh data folder with the script; the report is what it printed on stdout.
GameRun Play(const TempDir& dir, const std::string& script) {
    std::ofstream(dir / "script.txt") << script;
    GameRun run;
    run.process = RunProcess({QUORVALE_BINARY, "--data-dir", (dir / "data").string(), "--script",
                              (dir / "script.txt").string()});
    run.report = nlohmann::json::parse(run.process.out, nullptr, false);
    return run;
}

// A script in which each step waits until the game has come to rest after the one before (the
// script's settle), however slow its frames; After plays one a fixed time after the one before.
class Steps {
public:
    Steps& Then(const std::string& event) {
        _text += std::to_string(_at) + " settle\n0 " + event + "\n";
        _at = 0.0;
        return *this;
    }
    Steps& After(double seconds, const std::string& event) {
        _at += seconds;
        _text += std::to_string(_at) + " " + event + "\n";
        return *this;
    }
    const std::string& Text() const { return _text; }

private:
    std::string _text;
    double _at = 0.0;
};

// Where a point of stage 1 shows in the 450 × 800 window: the camera looks at the board's middle
// (2, 0.5, 3), pitched 60 degrees, with no yaw, and frames 16 units (orthographic size 8) in the
// band between the top line and the banner: canvas heights 110 to 1080 at 800 / 1334 pixels a unit.
struct Pixel {
    int x, y;
};
Pixel At(float x, float y, float z) {
    const float scale = std::min(450.0f / 750.0f, 800.0f / 1334.0f);
    const float origin = (800.0f - 1334.0f * scale) * 0.5f;
    const float bottom = origin + 110.0f * scale, top = origin + 1080.0f * scale;
    const float perUnit = (top - bottom) / 16.0f, middle = 800.0f - (bottom + top) * 0.5f;
    const float up = (y - 0.5f) * 0.5f + (z - 3.0f) * 0.8660254f;
    return {static_cast<int>(std::lround(225 + (x - 2.0f) * perUnit)), static_cast<int>(std::lround(middle - up * perUnit))};
}
// The top of a floor tile, and the top of a wall, on cell (x, z).
Pixel Floor(float x, float z) { return At(x, 0.5f, z); }
Pixel WallTop(float x, float z) { return At(x, 1.2f, z); }

TEST(EndToEnd, StageOnePlaysThroughToAClear) {
    if (!HaveDisplay()) GTEST_SKIP() << "no display";
    TempDir dir;
    const auto shot = [&](const char* name) { return (dir / name).string(); };
    Steps steps;
    steps.Then("screenshot " + shot("title.png")).Then("key Return").Then("screenshot " + shot("rest.png"));
    // Mid-slide, then once the start cell's tile has fallen away.
    steps.Then("swipe R").After(0.15, "screenshot " + shot("slide.png")).After(0.95, "screenshot " + shot("moved.png"));
    steps.Then("swipe U").Then("swipe L").Then("screenshot " + shot("cleared.png")).Then("quit");
    const GameRun run = Play(dir, steps.Text());
    ASSERT_EQ(run.process.status, 0) << run.process.err;

    const Shot rest(dir / "rest.png"), slide(dir / "slide.png"), moved(dir / "moved.png"),
        cleared(dir / "cleared.png");
    ASSERT_TRUE(rest.IsLoaded() && slide.IsLoaded() && moved.IsLoaded() && cleared.IsLoaded());
    EXPECT_EQ(rest.Width(), 450);
    EXPECT_EQ(rest.Height(), 800);
    EXPECT_GT(rest.DistinctColours(), 20) << "the board is drawn, not one flat colour";

    const auto colour = [](const Shot& picture, Pixel p) { return picture.Around(p.x, p.y); };
    // The piece leaves its start cell, whose tile gives way to a wall like the ring's.
    EXPECT_GT(Difference(colour(rest, At(1, 1, 1)), colour(moved, At(1, 1, 1))), 60);
    EXPECT_LT(Difference(colour(moved, WallTop(1, 1)), colour(moved, WallTop(0, 1))), 40)
        << "the start cell now shows a wall";
    EXPECT_GT(Difference(colour(rest, Floor(3, 1)), colour(moved, At(3, 1, 1))), 60)
        << "the piece arrived at the end of the corridor";
    EXPECT_GT(Difference(colour(slide, At(2, 1, 1)), colour(rest, At(2, 1, 1))), 40)
        << "mid-slide the piece is between the cells";

    ASSERT_TRUE(run.report.is_object()) << run.process.out;
    EXPECT_EQ(run.report["outcome"], "cleared");
    auto store = SqlitePreferenceStore::Open(dir / "data" / "prefs.sqlite3");
    EXPECT_EQ(store->GetInt("CURRENT_STAGE", 1), 2) << "progress is kept";
    EXPECT_EQ(store->GetInt("STAGE_CLEAR_1", 0), 1);
}

TEST(EndToEnd, ARetriedStageReportsItsLastAttemptWhole) {
    if (!HaveDisplay()) GTEST_SKIP() << "no display";
    TempDir dir;
    // Stage 1 cleared, then R plays it again: the report speaks of the new board and its one move.
    Steps steps;
    steps.Then("key Return").Then("swipe R").Then("swipe U").Then("swipe L").Then("key R").Then("swipe R").Then("quit");
    const GameRun run = Play(dir, steps.Text());
    ASSERT_EQ(run.process.status, 0) << run.process.err;
    ASSERT_TRUE(run.report.is_object()) << run.process.out;
    EXPECT_EQ(run.report["attempts"], 2);
    EXPECT_EQ(run.report["outcome"], "undecided");
    EXPECT_EQ(run.report["moves"], nlohmann::json::parse(R"([{"move":"R","result":"slide"}])"));
}

TEST(EndToEnd, ATouchAlsoReportedAsAMousePressMovesOnce) {
    if (!HaveDisplay()) GTEST_SKIP() << "no display";
    TempDir dir;
    // Down from the start is a wall: a blocked turn, after which a second report of the same
    // gesture would be taken as a second move.
    Steps steps;
    steps.Then("key Return").Then("touch-and-mouse swipe D").Then("quit");
    const GameRun run = Play(dir, steps.Text());
    ASSERT_EQ(run.process.status, 0) << run.process.err;
    ASSERT_TRUE(run.report.is_object()) << run.process.out;
    EXPECT_EQ(run.report["moves"], nlohmann::json::parse(R"([{"move":"D","result":"blocked"}])"));
}

TEST(EndToEnd, F12SavesAScreenshotInTheDataFolder) {
    if (!HaveDisplay()) GTEST_SKIP() << "no display";
    TempDir dir;
    const GameRun run = Play(dir, "1.0 key F12\n1.5 quit\n");
    ASSERT_EQ(run.process.status, 0) << run.process.err;
    const Shot saved(dir / "data" / "velt_screenshot.png");
    ASSERT_TRUE(saved.IsLoaded());
    EXPECT_GT(saved.DistinctColours(), 10);
}

TEST(EndToEnd, WithoutADisplayItSaysSoAndFails) {
    const ProcessResult run = RunProcess({QUORVALE_BINARY, "--data-dir", "/tmp/quorvale-no-display"},
                                         {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("display"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace quorvale::test
