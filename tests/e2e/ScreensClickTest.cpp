// The screens worked by real mouse clicks and keys in the real binary's window: the title, the
// settings switch, play to a clear, the stars of the result, Next, Home, Retry and Reset.
#include "support/Process.h"
#include "support/PngFile.h"
#include "support/TempDir.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace quorvale::test {
namespace {

using ::testing::Contains;
using ::testing::Not;

bool HaveDisplay() { return std::getenv("DISPLAY") != nullptr; }

// Runs the game on a fresh data folder with the script (lines of "time verb args"); state and
// screenshot files named in it are written in the folder.
ProcessResult RunScript(const TempDir& dir, std::string script) {
    for (const std::string verb : {"state ", "screenshot "})
        for (std::size_t at = script.find(verb); at != std::string::npos; at = script.find(verb, at + 1))
            script.insert(at + verb.size(), (dir.Path() / "").string());
    std::ofstream(dir / "script.txt") << script;
    return RunProcess({QUORVALE_BINARY, "--data-dir", (dir / "data").string(), "--script",
                       (dir / "script.txt").string()});
}

nlohmann::json State(const TempDir& dir, const std::string& name) {
    std::ifstream in(dir / name);
    return nlohmann::json::parse(in, nullptr, false);
}

std::vector<std::string> Panels(const nlohmann::json& state) {
    std::vector<std::string> panels;
    if (state.contains("panels"))
        for (const auto& panel : state["panels"]) panels.push_back(panel.get<std::string>());
    return panels;
}

// How many of the result's three stars show filled (gold) in a 450 × 800 screenshot: the star
// picture's centres lie at canvas (249, 815), (375, 815) and (501, 815), 0.6 pixels a unit.
int GoldStars(const std::filesystem::path& file) {
    std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> shot(test::LoadPngSurface(file), SDL_FreeSurface);
    if (!shot) return -1;
    shot.reset(SDL_ConvertSurfaceFormat(shot.get(), SDL_PIXELFORMAT_RGB24, 0));
    int gold = 0;
    for (const int canvasX : {249, 375, 501}) {
        const int x = canvasX * 6 / 10, y = 800 - 815 * 6 / 10 + 6;
        const auto* row = static_cast<const Uint8*>(shot->pixels) + y * shot->pitch;
        const int r = row[x * 3], g = row[x * 3 + 1], b = row[x * 3 + 2];
        if (r > 200 && g > 140 && g < 220 && b < 120) ++gold;
    }
    return gold;
}

// Canvas points of the buttons.
constexpr const char* kSettings = "131 485";
constexpr const char* kSoundSwitch = "245 870";
constexpr const char* kBack = "375 400";
constexpr const char* kPlay = "375 800";
constexpr const char* kNext = "375 490";
constexpr const char* kClearRetry = "160 490";
constexpr const char* kHome = "70 1160";
constexpr const char* kReset = "680 1160";

// Stage 1's solution, each key after the slide before has ended.
std::string ClearStageOne(double from) {
    return fmt::format("{:.1f} key Right\n{:.1f} key Up\n{:.1f} key Left\n", from, from + 1.5, from + 3.0);
}

TEST(ScreensClick, TitleSettingsPlayClearStarsNextAndHome) {
    if (!HaveDisplay()) GTEST_SKIP() << "no display";
    TempDir dir;
    // A second or more between steps: a slide takes 0.25 s of game time, which lags the script's
    // wall clock when frames are slow.
    std::string script = fmt::format(
        "1.0 state title.json\n1.2 click {}\n2.2 state settings.json\n2.4 click {}\n3.0 state sound.json\n"
        "3.2 click {}\n4.2 state back.json\n4.4 click {}\n5.0 state play.json\n",
        kSettings, kSoundSwitch, kBack, kPlay);
    script += ClearStageOne(6.5);
    // The clear comes during the last slide, its panel a second later, the stars 0.75 to 1.25 s after.
    const int shots = 42;
    for (int i = 0; i < shots; ++i) script += fmt::format("{:.1f} screenshot stars{:02}.png\n", 10.0 + 0.1 * i, i);
    script += fmt::format("14.3 state clear.json\n14.4 click {}\n15.4 state next.json\n15.6 click {}\n"
                          "16.6 state home.json\n16.7 quit\n",
                          kNext, kHome);
    const ProcessResult run = RunScript(dir, script);
    ASSERT_EQ(run.status, 0) << run.err;

    EXPECT_EQ(Panels(State(dir, "title.json")), std::vector<std::string>{"TitlePanel"});
    EXPECT_EQ(Panels(State(dir, "settings.json")), std::vector<std::string>{"SettingPanel"});
    const nlohmann::json sound = State(dir, "sound.json");
    EXPECT_EQ(sound["switches"]["sound"], 1) << "stored at once";
    EXPECT_EQ(sound["switches"]["music"], 0);
    EXPECT_EQ(Panels(State(dir, "back.json")), std::vector<std::string>{"TitlePanel"});
    EXPECT_EQ(Panels(State(dir, "play.json")), std::vector<std::string>{"GamePanel"});

    // Stars: none at first, then more, never fewer, ending with three, and some shot between with
    // one or two (a shot every 0.1 s against a star every 0.25 s; a slow frame may skip one).
    std::vector<int> counts;
    for (int i = 0; i < shots; ++i) counts.push_back(GoldStars(dir / fmt::format("stars{:02}.png", i)));
    std::string seen;
    for (int count : counts) seen += std::to_string(count);
    EXPECT_EQ(counts.front(), 0) << seen;
    EXPECT_EQ(counts.back(), 3) << seen;
    bool between = false;
    for (std::size_t i = 1; i < counts.size(); ++i) {
        EXPECT_GE(counts[i], counts[i - 1]) << seen;
        between = between || counts[i] == 1 || counts[i] == 2;
    }
    EXPECT_TRUE(between) << seen;

    const nlohmann::json clear = State(dir, "clear.json");
    EXPECT_EQ(Panels(clear), std::vector<std::string>{"ClearPanel"});
    EXPECT_EQ(clear["current_stage"], 2);
    const nlohmann::json next = State(dir, "next.json");
    EXPECT_EQ(Panels(next), std::vector<std::string>{"GamePanel"}) << "Next plays on at once";
    EXPECT_EQ(next["current_stage"], 2);
    const nlohmann::json home = State(dir, "home.json");
    EXPECT_EQ(home["scene"], "Game");
    EXPECT_EQ(Panels(home), std::vector<std::string>{"TitlePanel"});
}

TEST(ScreensClick, RetryAndResetLogTheirEvents) {
    if (!HaveDisplay()) GTEST_SKIP() << "no display";
    TempDir dir;
    std::string script = fmt::format("1.0 click {}\n", kPlay) + ClearStageOne(2.8);
    script += fmt::format("8.5 state cleared.json\n8.6 click {}\n9.6 state retry.json\n10.0 click {}\n"
                          "11.0 state reset.json\n11.1 quit\n",
                          kClearRetry, kReset);
    const ProcessResult run = RunScript(dir, script);
    ASSERT_EQ(run.status, 0) << run.err;

    const nlohmann::json cleared = State(dir, "cleared.json");
    EXPECT_EQ(Panels(cleared), std::vector<std::string>{"ClearPanel"});
    const nlohmann::json retry = State(dir, "retry.json");
    EXPECT_EQ(retry["events"], nlohmann::json::parse(R"(["CLEAR_STAGE_1","RETRY_STAGE_2"])"));
    EXPECT_EQ(retry["current_stage"], 1) << "the stage just cleared is played again";
    // Stage 1 again (its tutorial hint may show beside the in-play line).
    EXPECT_THAT(Panels(retry), Contains("GamePanel"));
    EXPECT_THAT(Panels(retry), Not(Contains("ClearPanel")));
    const nlohmann::json reset = State(dir, "reset.json");
    EXPECT_EQ(reset["events"], nlohmann::json::parse(R"(["CLEAR_STAGE_1","RETRY_STAGE_2","RESET_STAGE_1"])"));
    EXPECT_EQ(reset["current_stage"], 1);
    EXPECT_THAT(Panels(reset), Contains("GamePanel"));
}

TEST(ScreensClick, TheStageJumpPlaysFifteenAndRefusesLetters) {
    if (!HaveDisplay()) GTEST_SKIP() << "no display";
    TempDir dir;
    // F9 opens the panel with the current stage in its field; Backspace clears it, Return submits.
    const ProcessResult run = RunScript(dir,
                                        "1.0 key F9\n2.0 key Backspace\n2.5 type abc\n3.0 key Return\n"
                                        "4.0 state letters.json\n4.1 screenshot letters.png\n"
                                        "4.5 key Backspace\n4.8 key Backspace\n5.1 key Backspace\n"
                                        "5.6 type 15\n6.1 key Return\n8.0 state fifteen.json\n8.1 quit\n");
    ASSERT_EQ(run.status, 0) << run.err;
    const nlohmann::json letters = State(dir, "letters.json");
    EXPECT_EQ(letters["current_stage"], 1) << "letters store nothing";
    EXPECT_THAT(Panels(letters), Contains("CheatPanel")) << "the panel stays up with its message";
    const nlohmann::json fifteen = State(dir, "fifteen.json");
    EXPECT_EQ(fifteen["current_stage"], 15);
    EXPECT_THAT(Panels(fifteen), Contains("GamePanel")) << "stage 15 plays after the reload";
}

}  // namespace
}  // namespace quorvale::test
