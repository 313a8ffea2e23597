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

using ::testing::AnyOf;
using ::testing::Contains;
using ::testing::ElementsAre;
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

// A script in which each step waits until the game has come to rest after the one before (the
// script's settle), however slow its frames; After plays one a fixed time after the one before.
class Steps {
public:
    Steps& Then(const std::string& event) {
        _text += fmt::format("{:.2f} settle\n0 {}\n", _at, event);
        _at = 0.0;
        return *this;
    }
    Steps& After(double seconds, const std::string& event) {
        _at += seconds;
        _text += fmt::format("{:.2f} {}\n", _at, event);
        return *this;
    }
    const std::string& Text() const { return _text; }

private:
    std::string _text;
    double _at = 0.0;
};

// Stage 1's solution, each key once the slide before has ended.
Steps& ClearStageOne(Steps& steps) { return steps.Then("key Right").Then("key Up").Then("key Left"); }

TEST(ScreensClick, TitleSettingsPlayClearStarsNextAndHome) {
    if (!HaveDisplay()) GTEST_SKIP() << "no display";
    TempDir dir;
    Steps steps;
    steps.Then("state title.json").Then(fmt::format("click {}", kSettings)).Then("state settings.json");
    steps.Then(fmt::format("click {}", kSoundSwitch)).Then("state sound.json");
    steps.Then(fmt::format("click {}", kBack)).Then("state back.json");
    steps.Then(fmt::format("click {}", kPlay)).Then("state play.json");
    ClearStageOne(steps);
    // The clear comes during the last slide, its panel a second later, the stars 0.75 to 1.25 s
    // after: a shot every 0.1 s from half a second after the last key.
    const int shots = 42;
    steps.After(0.5, "screenshot stars00.png");
    for (int i = 1; i < shots; ++i) steps.After(0.1, fmt::format("screenshot stars{:02}.png", i));
    steps.Then("state clear.json").Then(fmt::format("click {}", kNext)).Then("state next.json");
    steps.Then(fmt::format("click {}", kHome)).Then("state home.json").Then("quit");
    const std::string script = steps.Text();
    const ProcessResult run = RunScript(dir, script);
    ASSERT_EQ(run.status, 0) << run.err;

    EXPECT_EQ(Panels(State(dir, "title.json")), std::vector<std::string>{"TitlePanel"});
    EXPECT_EQ(Panels(State(dir, "settings.json")), std::vector<std::string>{"SettingPanel"});
    const nlohmann::json sound = State(dir, "sound.json");
    EXPECT_EQ(sound["switches"]["sound"], 1) << "stored at once";
    EXPECT_EQ(sound["switches"]["music"], 0);
    EXPECT_EQ(Panels(State(dir, "back.json")), std::vector<std::string>{"TitlePanel"});
    // In play, with stage 1's tutorial hint beside the in-play line once it has come.
    EXPECT_THAT(Panels(State(dir, "play.json")), AnyOf(ElementsAre("GamePanel"), ElementsAre("GamePanel", "TutorialPanel")));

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
    Steps steps;
    ClearStageOne(steps.Then(fmt::format("click {}", kPlay)));
    steps.Then("state cleared.json").Then(fmt::format("click {}", kClearRetry)).Then("state retry.json");
    steps.Then(fmt::format("click {}", kReset)).Then("state reset.json").Then("quit");
    const std::string script = steps.Text();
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
    Steps steps;
    steps.Then("key F9").Then("key Backspace").Then("type abc").Then("key Return");
    steps.Then("state letters.json").After(0.0, "screenshot letters.png");
    steps.Then("key Backspace").Then("key Backspace").Then("key Backspace");
    steps.Then("type 15").Then("key Return").Then("state fifteen.json").Then("quit");
    const ProcessResult run = RunScript(dir, steps.Text());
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
