// Every screen in every window shape, in the real window: texts at 11 pixels or more that fit
// their boxes, nothing of the strip's other panels beside the menu column, and the board inside
// the band the play line and the banner leave.
#include "support/PngFile.h"
#include "support/Process.h"
#include "support/TempDir.h"

#include <nlohmann/json.hpp>

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace quorvale::test {
namespace {

bool HaveDisplay() { return std::getenv("DISPLAY") != nullptr; }

// A screen's steps, one action a line ("click 375 650", "key Return"): each waits until the game
// is at rest (the script's settle) after the one before, unless it starts with "+SECONDS ", which
// plays it that long after the one before without waiting (keys typed in a row, a look in the
// middle of a load).
struct Screen {
    const char* name;
    int stage;
    std::vector<std::string> steps;
    bool menu;                      // a menu screen: the margins beside the column show only the sky
    const char* overlay = nullptr;  // an overlay the look must show (the state dump's name)
    const char* typed = nullptr;    // what the player typed or named: drawn as it is, in no catalogue
    double lookAfter = -1.0;        // the look this long after the last step instead of at rest
};

std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> steps;
    for (const auto& part : parts) steps.insert(steps.end(), part.begin(), part.end());
    return steps;
}

// The editor from the title's Make: a stage of three coins painted with the keys (the start, then
// floor and coins around it).
const std::vector<std::string> kPainted = {
    "click 525 365", "key 5",       "+0.12 key Right", "+0.12 key 1",    "+0.12 key Right", "+0.12 key 2",
    "+0.12 key Up",  "+0.12 key 1", "+0.12 key Up",    "+0.12 key 2",    "+0.12 key Left",  "+0.12 key 1",
    "+0.12 key Left", "+0.12 key 2"};
// Stage 1 played from the title and cleared by its solution.
const std::vector<std::string> kCleared = {"key Return", "swipe R", "swipe U", "swipe L"};
// Canvas points: the title's Stages button, How to play, Info; the editor's Show clear; the grid's
// first tile.
const Screen kScreens[] = {
    {"title", 1, {}, true},
    {"grid", 1, {"click 375 650"}, true},
    {"help", 1, {"click 225 365"}, true, "help"},
    {"about", 1, {"click 663 485"}, true, "about"},
    {"play41", 41, {"key Return"}, false},
    {"play75", 75, {"key Return"}, false},
    {"clear", 1, kCleared, false},
    // The painted stage's proof and, after Show clear, its shortest clear.
    {"editor", 1, Join({kPainted, {"click 131 204"}}), true},
    // The painted stage saved, Back to the title, Stages, Your stages, and its Delete pressed once.
    {"your-stages", 1,
     Join({kPainted, {"click 619 204", "click 497 140", "click 375 650", "click 375 160", "click 625 1110"}}), true,
     "your-stages", "my stage 1"},
    // The grid's Enter a code, a code cut short and Import: the refusal says why.
    {"enter-code", 1, {"click 375 650", "click 605 160", "type Q1ABCDEF", "click 480 250"}, true, "your-stages",
     "Q1ABCDEF"},
};
// The other screens and overlays, looked at in each language: the title's Settings, Ranking and
// Privacy icons, the stage jump, the exit question, the pause, the interstitial after a clear
// (the cooldown shortened, see kAdCooldown), the loading screen with its rectangle ad, and the
// grid with a best time on a tile.
const Screen kMoreScreens[] = {
    {"settings", 1, {"click 87 485"}, true},
    {"ranking", 1, {"click 375 485"}, true, "leaderboard"},
    {"privacy", 1, {"click 519 485"}, true, "privacy"},
    {"jump", 1, {"key F9"}, true, "stage-jump"},
    {"exit", 1, {"key Escape"}, true, "dialog"},
    {"pause", 1, {"key Return", "key Escape"}, false, "pause"},
    {"interstitial", 1, kCleared, false, "interstitial"},
    // Stage 1's tile on the grid: the loading screen while it loads.
    {"loading", 1, {"click 375 650", "click 225 850"}, true, "rectangle", nullptr, 0.4},
    // The grid once a stage has a best time: the clear's Home, then Stages.
    {"grid-best", 1, Join({kCleared, {"click 590 490", "click 375 650"}}), true},
};
const char* const kAdCooldown = "1";
const char* const kShapes[] = {"338x600", "450x800", "800x600", "1920x1080", "2560x1080"};

// The script of a screen's steps and its look: a settle before each step that waits, and the times
// of the steps that do not counted from the last settle.
std::string ScriptOf(const Screen& screen, const std::vector<std::string>& look) {
    std::string script;
    double at = 0.0;
    const auto play = [&](const std::string& step) {
        if (step.starts_with('+')) {
            const std::size_t blank = step.find(' ');
            at += std::stod(step.substr(1, blank - 1));
            script += std::to_string(at) + " " + step.substr(blank + 1) + "\n";
        } else {
            script += std::to_string(at) + " settle\n0 " + step + "\n";
            at = 0.0;
        }
    };
    for (const std::string& step : screen.steps) play(step);
    if (screen.lookAfter >= 0.0) {
        at += screen.lookAfter;
    } else {
        script += std::to_string(at) + " settle\n";
        at = 0.0;
    }
    for (const std::string& line : look) script += std::to_string(at) + " " + line + "\n";
    return script;
}

struct Look {
    nlohmann::json state;
    std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> shot{nullptr, SDL_FreeSurface};
    std::string err;
    int status = 0;
};

Look Take(const TempDir& dir, const Screen& screen, const std::string& shape,
          const std::map<std::string, std::string>& env = {}) {
    const std::string name = std::string(screen.name) + "-" + shape;
    const auto shot = dir / (name + ".png"), state = dir / (name + ".json"), script = dir / (name + ".txt");
    // The look, in one frame: its picture, how the game stands after it, and the end of the run.
    std::ofstream(script) << ScriptOf(screen, {"screenshot " + shot.string(), "state " + state.string(), "quit"});

    // Its information lines say when each step came to rest, should a look go wrong.
    std::map<std::string, std::string> logged = env;
    logged["QUORVALE_LOG"] = "info";
    const ProcessResult run =
        RunProcess({QUORVALE_BINARY, "--size", shape, "--stage", std::to_string(screen.stage), "--data-dir",
                    (dir / ("data-" + name)).string(), "--script", script.string()},
                   logged);
    Look look;
    look.err = run.err;
    look.status = run.status;
    std::ifstream in(state);
    std::stringstream text;
    text << in.rdbuf();
    look.state = nlohmann::json::parse(text.str(), nullptr, false);
    look.shot.reset(LoadPngSurface(shot));
    return look;
}

std::uint32_t Pixel(const SDL_Surface& surface, int x, int y) {
    const auto* row = static_cast<const std::uint8_t*>(surface.pixels) + y * surface.pitch;
    const std::uint8_t* p = row + x * surface.format->BytesPerPixel;
    return (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
}

// The look shows the overlay its screen opens.
void ExpectOverlay(const Look& look, const Screen& screen) {
    if (!screen.overlay) return;
    const auto overlays = look.state["overlays"].get<std::vector<std::string>>();
    EXPECT_NE(std::find(overlays.begin(), overlays.end(), screen.overlay), overlays.end()) << screen.overlay;
}

// The editor's and the Your stages page's looks show what their steps made: the painted stage, a
// message said on the page.
void ExpectMade(const Look& look, const Screen& screen) {
    const std::string name = screen.name;
    if (name == "editor") {
        ASSERT_TRUE(look.state.contains("editor"));
        EXPECT_EQ(look.state["editor"]["coins"], 3);
    }
    if (name == "your-stages" || name == "enter-code") {
        EXPECT_FALSE(look.state["your_stages_message"].get<std::string>().empty());
    }
}

// What every look must show: its steps came to rest, its overlay and what it made are there, and
// no text is below 11 px, overflowing, clipped or drawn over another.
void ExpectLegible(const Look& look, const Screen& screen) {
    EXPECT_EQ(look.err.find("did not come to rest"), std::string::npos) << look.err;
    ExpectOverlay(look, screen);
    ExpectMade(look, screen);
    const auto& text = look.state["text"];
    EXPECT_GE(text["smallest_px"].get<double>(), 11.0) << text["smallest"];
    EXPECT_TRUE(text["overflowing"].empty()) << text["overflowing"];
    EXPECT_TRUE(text["faults"].empty()) << text["faults"];
}

int Distance(std::uint32_t a, std::uint32_t b) {
    int total = 0;
    for (int shift : {0, 8, 16}) total += std::abs(int((a >> shift) & 255) - int((b >> shift) & 255));
    return total;
}

// One test per shape, so that the shapes run side by side.
class WindowShape : public ::testing::TestWithParam<const char*> {};

TEST_P(WindowShape, EveryScreenIsLegibleAndFramed) {
    if (!HaveDisplay()) GTEST_SKIP() << "no display";
    TempDir dir;
    const char* shape = GetParam();
    for (const Screen& screen : kScreens) {
        SCOPED_TRACE(std::string(screen.name) + " at " + shape);
        const Look look = Take(dir, screen, shape);
        ASSERT_TRUE(look.state.is_object()) << "exit status " << look.status << "\n" << look.err;
        ExpectLegible(look, screen);
        if (look.state.contains("board") && !screen.menu) {
            const auto& board = look.state["board"];
            const auto bounds = board["bounds"].get<std::vector<double>>();
            const auto band = board["band"].get<std::vector<double>>();
            EXPECT_GE(bounds[0], band[0]);
            EXPECT_GE(bounds[1], band[1]);
            EXPECT_LE(bounds[2], band[2]);
            EXPECT_LE(bounds[3], band[3]);
        }
        ASSERT_TRUE(look.shot);
        const SDL_Surface& shot = *look.shot;
        // Beside the column the menu screens show the sky, a smooth gradient: no edge of a panel.
        const int column = shot.h * 750 / 1334;
        const int margin = (shot.w - column) / 2;
        if (screen.menu && margin > 8) {
            int differing = 0;
            for (int y = 0; y < shot.h; y += 7)
                for (int x = 0; x < margin - 4; x += 5)
                    for (const int at : {x, shot.w - 1 - x})
                        differing += Distance(Pixel(shot, at, y), Pixel(shot, at < margin ? at + 4 : at - 4, y)) > 9;
            EXPECT_EQ(differing, 0) << "pixels beside the column that are not sky";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, WindowShape, ::testing::ValuesIn(kShapes),
                         [](const ::testing::TestParamInfo<const char*>& param) { return std::string("at") + param.param; });

// German and French at the smallest window: every screen's texts at 11 pixels or more, in their
// boxes, none drawn over another. The pseudo-language puts every catalogue text in marks: a drawn
// text without them (the house ads' words included) did not come from a catalogue. One language
// and table of screens a test, so that they run side by side.
class WindowLanguage : public ::testing::TestWithParam<std::tuple<const char*, bool>> {};

TEST_P(WindowLanguage, EveryScreenFitsAndEveryTextComesFromACatalogue) {
    if (!HaveDisplay()) GTEST_SKIP() << "no display";
    TempDir dir;
    const auto [language, more] = GetParam();
    const std::vector<Screen> screens = more ? std::vector<Screen>(std::begin(kMoreScreens), std::end(kMoreScreens))
                                             : std::vector<Screen>(std::begin(kScreens), std::end(kScreens));
    for (const Screen& screen : screens) {
        SCOPED_TRACE(std::string(screen.name) + " in " + language);
        std::map<std::string, std::string> env{{"LC_ALL", "C.UTF-8"}, {"LANGUAGE", language}};
        if (screen.overlay && std::string(screen.overlay) == "interstitial") env["QUORVALE_AD_COOLDOWN"] = kAdCooldown;
        const Look look = Take(dir, screen, "338x600", env);
        ASSERT_TRUE(look.state.is_object()) << "exit status " << look.status << "\n" << look.err;
        ExpectLegible(look, screen);
        if (std::string(language) != "qps") continue;
        for (const auto& drawn : look.state["text"]["drawn"]) {
            const std::string shown = drawn.get<std::string>();
            // Numbers and times (the clock's "1.3 s") are not texts of a catalogue.
            static const std::regex kNumber(R"([0-9.%]+( s)?)");
            const bool words = std::any_of(shown.begin(), shown.end(),
                                           [](char c) { return std::isalpha(static_cast<unsigned char>(c)); });
            if (words && !std::regex_match(shown, kNumber) && !(screen.typed && shown == screen.typed)) {
                EXPECT_TRUE(shown.starts_with("\u27E6") && shown.ends_with("\u27E7")) << shown;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, WindowLanguage,
                         ::testing::Combine(::testing::Values("de", "fr", "qps"), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<const char*, bool>>& param) {
                             return std::string(std::get<0>(param.param)) + (std::get<1>(param.param) ? "_more" : "_screens");
                         });

}  // namespace
}  // namespace quorvale::test
