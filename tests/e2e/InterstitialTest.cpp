// The interstitial in the real game: stage 1 cleared once the cooldown has run out shows it 1.5 s
// after the clear, and a click on its close button takes it away. The cooldown is shortened to
// 1 s through its setting; its 40 s default is tested on the game's clock.
#include "support/Process.h"
#include "support/PngFile.h"
#include "support/TempDir.h"


#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

namespace quorvale::test {
namespace {

// The mean colour of a square of a screenshot.
struct Mean {
    int r = 0, g = 0, b = 0;
};
Mean Around(const std::filesystem::path& file, int x, int y, int radius = 8) {
    std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> loaded(test::LoadPngSurface(file), SDL_FreeSurface);
    if (!loaded) return {-1, -1, -1};
    std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> rgb(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGB24, 0),
                                                             SDL_FreeSurface);
    long r = 0, g = 0, b = 0, n = 0;
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx) {
            const auto* row = static_cast<const Uint8*>(rgb->pixels) + (y + dy) * rgb->pitch;
            r += row[(x + dx) * 3], g += row[(x + dx) * 3 + 1], b += row[(x + dx) * 3 + 2], ++n;
        }
    return {static_cast<int>(r / n), static_cast<int>(g / n), static_cast<int>(b / n)};
}

int Brightness(Mean m) { return m.r + m.g + m.b; }

TEST(EndToEnd, AClearAfterTheCooldownShowsTheInterstitialAndAClickClosesIt) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    TempDir dir;
    const auto shot = [&](const char* name) { return (dir / name).string(); };
    // The cooldown has run out by the first move, so the clear's interstitial (1.5 s after it)
    // comes. The close button sits at canvas (375, 337): 30 % of the canvas from the bottom. Each
    // step once the game has come to rest after the one before (the script's settle).
    std::string script;
    const std::string steps[] = {"key Return", "swipe R",       "swipe U", "swipe L", "screenshot " + shot("interstitial.png"),
                                 "click 375 337", "screenshot " + shot("closed.png"), "quit"};
    for (const std::string& step : steps)
        script += "0 settle\n0 " + step + "\n";
    std::ofstream(dir / "script.txt") << script;
    const ProcessResult run = RunProcess({QUORVALE_BINARY, "--verbose", "--data-dir", (dir / "data").string(), "--script",
                                          (dir / "script.txt").string()},
                                         {{"QUORVALE_AD_COOLDOWN", "1"}});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("KVD True False True"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("KVD interstitial shown"), std::string::npos);
    EXPECT_NE(run.out.find("\"outcome\":\"cleared\""), std::string::npos) << run.out;

    // Near the top-left corner of the window: dimmed under the interstitial, the bright sky of
    // the game after the click.
    const Mean covered = Around(dir / "interstitial.png", 30, 100);
    const Mean closed = Around(dir / "closed.png", 30, 100);
    ASSERT_GE(covered.r, 0);
    ASSERT_GE(closed.r, 0);
    EXPECT_LT(Brightness(covered), 350) << "the game is dimmed behind the ad";
    EXPECT_GT(Brightness(closed), Brightness(covered) + 200) << "the click closed it";
    // The card's white is in the middle of the covered window.
    EXPECT_GT(Brightness(Around(dir / "interstitial.png", 225, 160)), 700);
}

}  // namespace
}  // namespace quorvale::test
