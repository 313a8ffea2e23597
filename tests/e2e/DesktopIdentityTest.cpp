// The game as a desktop program: its window's class and icon, a display it cannot reach, a quiet
// stderr, and the window's pixels on a HiDPI display.
#include "support/PngFile.h"
#include "support/Process.h"
#include "support/TempDir.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace quorvale::test {
namespace {

bool HaveDisplay() { return std::getenv("DISPLAY") != nullptr; }
bool Have(const char* program) { return std::filesystem::exists(std::string("/usr/bin/") + program); }

// The sanitized build preloads its runtime into the game; the X tools these tests start around it
// (xvfb-run, xauth, xprop) would then fail on their own leaks. They run without it, and the game
// is given it again by this prefix of its command.
std::vector<std::string> GamePreload() {
    const char* preload = std::getenv("LD_PRELOAD");
    if (!preload || !*preload) return {};
    return {"/usr/bin/env", std::string("LD_PRELOAD=") + preload};
}
std::vector<std::string> WithoutPreload(std::vector<std::string> argv) {
    argv.insert(argv.begin(), {"/usr/bin/env", "-u", "LD_PRELOAD"});
    return argv;
}

TEST(DesktopIdentity, TheWindowHasTheAppsClassAndIcon) {
    if (!HaveDisplay() || !Have("xprop") || !Have("xwininfo")) GTEST_SKIP() << "no display or no xprop";
    TempDir dir;
    std::ofstream(dir / "script.txt") << "30.0 quit\n";
    // xprop reads the window once it is there (a busy machine may take seconds to open it); then the
    // game is stopped.
    std::string prefix;
    for (const std::string& word : GamePreload()) prefix += "'" + word + "' ";
    const std::string game = prefix + QUORVALE_BINARY + " --data-dir '" + (dir / "data").string() +
                             "' --script '" + (dir / "script.txt").string() + "' >/dev/null 2>&1";
    // Other tests may show windows of the game on the same display: this one is found by its process.
    const std::string look =
        "win=; for i in $(seq 100); do "
        "for w in $(xwininfo -root -tree | grep '\"Quorvale\"' | awk '{print $1}'); do "
        "xprop -id $w _NET_WM_PID | grep -q \"= $game$\" && win=$w && break 2; done; sleep 0.2; done; "
        "[ -n \"$win\" ] && xprop -id $win WM_CLASS _NET_WM_ICON | head -c 300; kill $game; wait";
    const ProcessResult run = RunProcess(WithoutPreload({"/bin/sh", "-c", game + " & game=$!; " + look}));
    EXPECT_NE(run.out.find("WM_CLASS(STRING) = \"com.morbrant.Quorvale\", \"com.morbrant.Quorvale\""), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("Icon (64 x 64)"), std::string::npos) << run.out;
}

TEST(DesktopIdentity, AStaleDisplayExitsAtOnceInOneLine) {
    TempDir dir;
    const auto started = std::chrono::steady_clock::now();
    const ProcessResult run = RunProcess({QUORVALE_BINARY, "--data-dir", (dir / "data").string()},
                                         {{"DISPLAY", ":4711"}, {"WAYLAND_DISPLAY", ""}});
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_LT(took, std::chrono::seconds(2));
    EXPECT_NE(run.err.find("quorvale: cannot open the display (DISPLAY=:4711)"), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "data")) << "nothing is opened before the window";
}

TEST(DesktopIdentity, ANormalStartIsQuietAndVerboseBringsTheDetailBack) {
    if (!HaveDisplay()) GTEST_SKIP() << "no display";
    TempDir dir;
    const std::vector<std::string> game{QUORVALE_BINARY, "--frames", "20", "--data-dir", (dir / "data").string()};
    const ProcessResult quiet = RunProcess(game);
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.err, "");
    std::vector<std::string> verbose = game;
    verbose.push_back("--verbose");
    for (const ProcessResult& run : {RunProcess(verbose), RunProcess(game, {{"QUORVALE_LOG", "debug"}})}) {
        EXPECT_EQ(run.status, 0);
        EXPECT_NE(run.err.find("[info] KVD ad network started"), std::string::npos) << run.err;
    }
}

// With the desktop's scale at 2 the window opens with twice the pixels of its points, and the UI
// pictures are drawn at twice the pixels a unit. On a virtual screen of its own, large enough.
TEST(DesktopIdentity, AtScaleTwoTheWindowHasTwiceThePixels) {
    if (!Have("xvfb-run")) GTEST_SKIP() << "no xvfb-run";
    TempDir dir;
    std::ofstream(dir / "script.txt") << "1.0 screenshot " << (dir / "shot.png").string() << "\n1.5 quit\n";
    std::vector<std::string> command{"/usr/bin/xvfb-run", "-a", "-s", "-screen 0 2000x1800x24"};
    for (const std::string& word : GamePreload()) command.push_back(word);
    for (const std::string& word : {std::string(QUORVALE_BINARY), std::string("--verbose"), std::string("--data-dir"),
                                    (dir / "data").string(), std::string("--script"), (dir / "script.txt").string()})
        command.push_back(word);
    const ProcessResult run = RunProcess(WithoutPreload(command), {{"GDK_SCALE", "2"}});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> shot(LoadPngSurface(dir / "shot.png"), SDL_FreeSurface);
    ASSERT_TRUE(shot) << run.err;
    EXPECT_EQ(shot->w, 900);
    EXPECT_EQ(shot->h, 1600);
    EXPECT_NE(run.err.find(" pixels at 1.20 pixels a unit"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace quorvale::test
