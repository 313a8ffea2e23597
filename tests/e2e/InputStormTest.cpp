// An input storm in the real window: seeded random keys, clicks, swipes, typing and game controller
// buttons at random times over every screen. The game must keep to its rules throughout (the
// rectangle ad never over play, the leaderboard never over a stage) and afterwards exit when told
// and leave a consistent store: one current stage, and the stored current stage is that one.
#include "core/Stage.h"
#include "platform/prefs/SqlitePreferenceStore.h"
#include "support/Process.h"
#include "support/TempDir.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace quorvale::test {
namespace {

bool HaveDisplay() { return std::getenv("DISPLAY") != nullptr; }

// Where the screens' buttons are on the canvas, so that clicks land on them often.
const std::pair<int, int> kButtons[] = {
    {375, 800}, {375, 650}, {375, 365}, {135, 505}, {255, 505}, {375, 505}, {495, 505}, {615, 505},  // title
    {245, 870}, {245, 720}, {245, 570}, {375, 400},                                                  // settings
    {70, 1160}, {175, 1160}, {570, 1160}, {680, 1160},                                               // play
    {375, 490}, {160, 490}, {590, 490}, {375, 615}, {160, 615}, {590, 615},                          // results
    {375, 810}, {215, 620}, {535, 620}, {475, 565}, {275, 565}, {375, 130},                          // overlays
    {150, 900}, {375, 900}, {600, 900}, {150, 700}, {375, 700}, {600, 700}, {70, 180}, {680, 180},   // grid
};

// A script of about `seconds` of random input with a state dump every second, then quit.
std::string StormScript(std::mt19937& random, double seconds, int& dumps) {
    static const char* kKeys[] = {"Right", "Left", "Up",     "Down", "W",   "A",  "S",     "D",        "Escape",
                                  "Return", "R",   "H",      "F1",   "F9",  "Tab", "BackTab", "Space", "Backspace"};
    static const char* kPad[] = {"A", "B", "Y", "Start", "Up", "Down", "Left", "Right"};
    static const char* kSwipes[] = {"swipe", "mouse swipe", "touch-and-mouse swipe"};
    std::uniform_real_distribution<double> gap(0.03, 0.45);
    std::uniform_int_distribution<int> kind(0, 99);
    std::string script;
    double at = 0.5, nextDump = 1.0;
    while (at < seconds) {
        if (at >= nextDump) {
            script += fmt::format("{:.3f} state storm_{}.json\n", at, dumps++);
            nextDump += 1.0;
        }
        const int k = kind(random);
        if (k < 40) {
            script += fmt::format("{:.3f} key {}\n", at, kKeys[random() % std::size(kKeys)]);
        } else if (k < 52) {
            script += fmt::format("{:.3f} pad {}\n", at, kPad[random() % std::size(kPad)]);
        } else if (k < 82) {
            const bool near = random() % 4 != 0;
            const auto [bx, by] = kButtons[random() % std::size(kButtons)];
            const int x = near ? bx + static_cast<int>(random() % 21) - 10 : static_cast<int>(random() % 750);
            const int y = near ? by + static_cast<int>(random() % 21) - 10 : static_cast<int>(random() % 1334);
            script += fmt::format("{:.3f} click {} {}\n", at, x, y);
        } else if (k < 95) {
            script += fmt::format("{:.3f} {} {}\n", at, kSwipes[random() % 3], "RLUD"[random() % 4]);
        } else {
            script += fmt::format("{:.3f} type {}\n", at, random() % 100);
        }
        at += gap(random);
    }
    script += fmt::format("{:.3f} state storm_{}.json\n{:.3f} quit\n", at, dumps++, at + 0.2);
    return script;
}

bool Has(const nlohmann::json& list, const std::string& name) {
    return list.is_array() && std::find(list.begin(), list.end(), name) != list.end();
}

class InputStorm : public ::testing::TestWithParam<unsigned> {};

TEST_P(InputStorm, TheGameKeepsItsRulesAndItsStore) {
    if (!HaveDisplay()) GTEST_SKIP() << "needs a display";
    const TempDir dir;
    std::mt19937 random(GetParam());
    constexpr double kStormSeconds = 24.0;
    int dumps = 0, checked = 0, runs = 0;
    double stormed = 0.0;
    // The exit question can be answered by the storm: the player starts the game again.
    while (stormed < kStormSeconds && runs < 6) {
        const double length = kStormSeconds - stormed;
        const int first = dumps;
        std::ofstream(dir / "script.txt") << [&] {
            std::string script = StormScript(random, length, dumps);
            for (std::size_t at = script.find("state "); at != std::string::npos; at = script.find("state ", at + 1))
                script.insert(at + 6, (dir.Path() / "").string());
            return script;
        }();
        const auto started = std::chrono::steady_clock::now();
        const ProcessResult run = RunProcess(
            {QUORVALE_BINARY, "--data-dir", (dir / "data").string(), "--script", (dir / "script.txt").string()});
        stormed += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        ++runs;
        ASSERT_EQ(run.status, 0) << run.err;
        for (int i = first; i < dumps; ++i) {
            std::ifstream in(dir / fmt::format("storm_{}.json", i));
            if (!in) continue;  // the run had quit by then
            const nlohmann::json state = nlohmann::json::parse(in, nullptr, false);
            ASSERT_FALSE(state.is_discarded()) << i;
            ++checked;
            const bool playing = Has(state["panels"], "GamePanel");
            EXPECT_FALSE(playing && Has(state["overlays"], "rectangle")) << "the rectangle ad over play, dump " << i;
            EXPECT_FALSE(playing && Has(state["overlays"], "leaderboard")) << "the leaderboard over play, dump " << i;
            EXPECT_EQ(state["current_stage"].get<int>() >= 1 && state["current_stage"].get<int>() <= STAGE_COUNT, true);
        }
    }
    EXPECT_GT(checked, 10) << "too few states were looked at";

    auto store = SqlitePreferenceStore::Open(dir / "data" / "prefs.sqlite3");
    std::vector<int> current;
    for (int stage = 1; stage <= STAGE_COUNT; ++stage) {
        const std::string key = "STAGE_STATUS_" + std::to_string(stage);
        const int status = stage == 1 && !store->HasKey(key) ? 2 : store->GetInt(key, 0);
        if (status == 2) current.push_back(stage);
    }
    ASSERT_EQ(current.size(), 1u) << "one current stage";
    EXPECT_EQ(store->GetInt("CURRENT_STAGE", 1), current.front()) << "the stored current stage is the current one";
}

INSTANTIATE_TEST_SUITE_P(Seeds, InputStorm, ::testing::Values(1u, 2u, 3u),
                         [](const ::testing::TestParamInfo<unsigned>& seed) { return "seed" + std::to_string(seed.param); });

}  // namespace
}  // namespace quorvale::test
