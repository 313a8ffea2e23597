// The alert dialog in the real binary, answered with real mouse clicks on canvas points.
#include "support/Process.h"
#include "support/PngFile.h"
#include "support/TempDir.h"


#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace quorvale::test {
namespace {

// The exit question's two buttons on the canvas ("Cancel", then "Exit"): the card is centred, its
// buttons share its inner width.
constexpr const char* kCancel = "234 579";
constexpr const char* kExit = "516 579";

// The colour at a canvas point of a screenshot of the 450 x 800 window.
SDL_Color At(const std::filesystem::path& file, float canvasX, float canvasY) {
    SDL_Surface* loaded = test::LoadPngSurface(file);
    if (!loaded) return {0, 0, 0, 0};
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB24, 0);
    SDL_FreeSurface(loaded);
    const float scale = std::min(static_cast<float>(rgb->w) / 750.0f, static_cast<float>(rgb->h) / 1334.0f);
    const int x = static_cast<int>((static_cast<float>(rgb->w) - 750.0f * scale) * 0.5f + canvasX * scale);
    const int y = rgb->h - 1 - static_cast<int>((static_cast<float>(rgb->h) - 1334.0f * scale) * 0.5f + canvasY * scale);
    const auto* p = static_cast<const Uint8*>(rgb->pixels) + y * rgb->pitch + x * 3;
    const SDL_Color colour{p[0], p[1], p[2], 255};
    SDL_FreeSurface(rgb);
    return colour;
}

TEST(DialogClick, EscapeDismissesTheExitQuestionAndAClickOnExitQuits) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    const TempDir dir;
    const auto shot = [&](const char* name) { return (dir / name).string(); };
    // Each step once the game has come to rest after the one before (the script's settle), so that
    // slow frames on a loaded machine still take each in turn.
    std::string script;
    for (const std::string& step : {std::string("key Escape"),                 // the exit question
                                   "screenshot " + shot("question.png"),
                                   "click " + std::string(kCancel),            // Cancel: nothing happens
                                   std::string("key Escape"),                  // asked again...
                                   std::string("key Escape"),                  // ...and dismissed
                                   "screenshot " + shot("after-cancel.png"),
                                   std::string("key Escape"),
                                   "hover " + std::string(kExit),
                                   "click " + std::string(kExit),              // Exit: the run ends
                                   "screenshot " + shot("too-late.png"),       // once at rest, had it not
                                   std::string("quit")})
        script += "0 settle\n0 " + step + "\n";
    std::ofstream(dir / "script.txt") << script;
    const ProcessResult run = RunProcess({QUORVALE_BINARY, "--data-dir", (dir / "data").string(), "--script",
                                          (dir / "script.txt").string()});
    ASSERT_EQ(run.status, 0) << run.err;
    // Without a sound card (as in CI) one line says so; ALSA's own device search stays quiet.
    EXPECT_EQ(run.err.find("ALSA lib"), std::string::npos) << run.err;
    ASSERT_TRUE(std::filesystem::exists(dir / "question.png")) << run.err;
    ASSERT_TRUE(std::filesystem::exists(dir / "after-cancel.png")) << "Cancel or Escape quit the game\n" << run.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "too-late.png")) << "the click on Exit did not quit\n" << run.err;
    // The dialog's card is up in the first shot and gone after it was dismissed.
    const SDL_Color card = At(dir / "question.png", 375.0f, 760.0f);
    const SDL_Color after = At(dir / "after-cancel.png", 375.0f, 760.0f);
    EXPECT_GT(card.r + card.g + card.b, 3 * 235) << "a light card";
    EXPECT_NE(card.r + card.g + card.b, after.r + after.g + after.b);
}

}  // namespace
}  // namespace quorvale::test
