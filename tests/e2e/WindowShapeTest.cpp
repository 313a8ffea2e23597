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
#include <sstream>
#include <string>
#include <string_view>

namespace quorvale::test {
namespace {

bool HaveDisplay() { return std::getenv("DISPLAY") != nullptr; }

struct Screen {
    const char* name;
    int stage;
    const char* steps;  // script lines before the look, ending at 0.5 s or later
    double at;          // when the screen is settled
    bool menu;          // a menu screen: the margins beside the column show only the sky
};
// Canvas points: the title's Stages button, How to play, Info; stage 1's solution.
const Screen kScreens[] = {
    {"title", 1, "", 1.0, true},
    {"grid", 1, "0.5 click 375 650\n", 1.8, true},
    {"help", 1, "0.5 click 375 365\n", 1.3, true},
    {"about", 1, "0.5 click 619 485\n", 1.3, true},
    {"play41", 41, "0.5 key Return\n", 2.5, false},
    {"play75", 75, "0.5 key Return\n", 2.5, false},
    {"clear", 1, "0.5 key Return\n2.0 swipe R\n3.3 swipe U\n4.6 swipe L\n", 8.5, false},
};
const char* const kShapes[] = {"338x600", "450x800", "800x600", "1920x1080", "2560x1080"};

struct Look {
    nlohmann::json state;
    std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> shot{nullptr, SDL_FreeSurface};
    std::string err;
};

Look Take(const TempDir& dir, const Screen& screen, const std::string& shape,
          const std::map<std::string, std::string>& env = {}) {
    const std::string name = std::string(screen.name) + "-" + shape;
    const auto shot = dir / (name + ".png"), state = dir / (name + ".json"), script = dir / (name + ".txt");
    std::ofstream(script) << screen.steps << screen.at << " screenshot " << shot.string() << "\n"
                          << screen.at << " state " << state.string() << "\n"
                          << screen.at << " quit\n";
    const ProcessResult run =
        RunProcess({QUORVALE_BINARY, "--size", shape, "--stage", std::to_string(screen.stage), "--data-dir",
                    (dir / ("data-" + name)).string(), "--script", script.string()},
                   env);
    Look look;
    look.err = run.err;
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

// Numbers and times (the clock's "1.3 s") are not texts of a catalogue.
bool IsNumber(std::string_view shown) {
    if (shown.ends_with(" s")) shown.remove_suffix(2);
    return !shown.empty() && shown.find_first_not_of("0123456789.%") == std::string_view::npos;
}

int Distance(std::uint32_t a, std::uint32_t b) {
    int total = 0;
    for (int shift : {0, 8, 16}) total += std::abs(int((a >> shift) & 255) - int((b >> shift) & 255));
    return total;
}

// One test per shape, so the shapes run side by side.
class WindowShape : public ::testing::TestWithParam<const char*> {};

TEST_P(WindowShape, EveryScreenIsLegibleAndFramed) {
    if (!HaveDisplay()) GTEST_SKIP() << "no display";
    TempDir dir;
    const char* shape = GetParam();
    for (const Screen& screen : kScreens) {
        SCOPED_TRACE(std::string(screen.name) + " at " + shape);
        const Look look = Take(dir, screen, shape);
        ASSERT_TRUE(look.state.is_object()) << look.err;
        const auto& text = look.state["text"];
        EXPECT_GE(text["smallest_px"].get<double>(), 11.0) << text["smallest"];
        EXPECT_TRUE(text["overflowing"].empty()) << text["overflowing"];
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
// boxes. The pseudo-language puts every catalogue text in marks: a drawn text without them did
// not come from a catalogue. One test per language, so they run side by side.
class WindowLanguage : public ::testing::TestWithParam<const char*> {};

TEST_P(WindowLanguage, TheTextsFitAndEveryTextComesFromACatalogue) {
    if (!HaveDisplay()) GTEST_SKIP() << "no display";
    TempDir dir;
    const char* language = GetParam();
    for (const Screen& screen : kScreens) {
        SCOPED_TRACE(std::string(screen.name) + " in " + language);
        const Look look = Take(dir, screen, "338x600", {{"LC_ALL", "C.UTF-8"}, {"LANGUAGE", language}});
        ASSERT_TRUE(look.state.is_object()) << look.err;
        const auto& text = look.state["text"];
        EXPECT_GE(text["smallest_px"].get<double>(), 11.0) << text["smallest"];
        EXPECT_TRUE(text["overflowing"].empty()) << text["overflowing"];
        if (std::string(language) != "qps") continue;
        for (const auto& drawn : text["drawn"]) {
            const std::string shown = drawn.get<std::string>();
            const bool words = std::any_of(shown.begin(), shown.end(),
                                           [](char c) { return std::isalpha(static_cast<unsigned char>(c)); });
            if (words && !IsNumber(shown)) {
                EXPECT_TRUE(shown.starts_with("\u27E6") && shown.ends_with("\u27E7")) << shown;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, WindowLanguage, ::testing::Values("de", "fr", "qps"),
                         [](const ::testing::TestParamInfo<const char*>& param) { return std::string(param.param); });

}  // namespace
}  // namespace quorvale::test
