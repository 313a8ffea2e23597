// The stage editor in the real binary and window: Make on the title, a stage of three coins painted
// with the keys, its proof, a play-test cleared and back to the editor where it was left, the stage
// saved and its share code copied (from the play-test's clear panel and from the editor); then, in a
// fresh data folder, the code entered on the stage grid (cut short first: refused, nothing kept),
// imported and cleared.
#include "support/Process.h"
#include "support/TempDir.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace quorvale::test {
namespace {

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

// Each step waits until the game has come to rest after the one before (the script's settle),
// however slow its frames; After plays one a fixed time after the one before instead.
class Script {
public:
    explicit Script(const std::filesystem::path& dir) : _dir(dir) {}
    Script& Then(const std::string& event) {
        _text += std::to_string(_at) + " settle\n0 " + event + "\n";
        _at = 0.0;
        return *this;
    }
    Script& After(double seconds, const std::string& event) {
        _at += seconds;
        _text += std::to_string(_at) + " " + event + "\n";
        return *this;
    }
    Script& State(const char* name) { return Then("state " + (_dir / name).string()); }
    std::filesystem::path Write(const char* name) const {
        std::ofstream(_dir / name) << _text;
        return _dir / name;
    }

private:
    std::filesystem::path _dir;
    std::string _text;
    double _at = 0.0;
};

TEST(EditorEndToEnd, PaintProvePlayTestSaveShareAndImportInAFreshDataFolder) {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display";
    TempDir dir;
    const auto maker = dir / "maker", player = dir / "player";

    // From the middle cell: the start, floor and a coin to the right, up twice to a coin, left twice
    // to a coin. The shortest clear is right, up, left.
    Script make(dir.Path());
    make.Then("click 525 365").Then("key 5");
    for (const char* key : {"Right", "1", "Right", "2", "Up", "1", "Up", "2", "Left", "1", "Left", "2"})
        make.After(0.12, std::string("key ") + key);
    make.State("painted.json");
    make.Then("key P");
    make.Then("key Right").Then("key Up").Then("key Left");
    make.State("cleared.json");
    make.Then("click 505 385");  // Copy code on the clear panel, beside Share
    make.State("clearcopy.json");
    make.Then("click 590 490");  // Home: back to the editor
    make.State("back.json");
    make.Then("click 619 204");  // Save
    make.Then("click 375 204");  // Copy code
    make.State("saved.json");
    make.Then("quit");
    const ProcessResult first = RunProcess(
        {QUORVALE_BINARY, "--data-dir", maker.string(), "--script", make.Write("make.txt").string()});
    ASSERT_EQ(first.status, 0) << first.err;

    const auto painted = ReadState(dir / "painted.json");
    ASSERT_EQ(painted["scene"], "Editor") << painted.dump();
    EXPECT_EQ(painted["editor"]["coins"], 3);
    EXPECT_EQ(painted["editor"]["proof"].get<std::string>().rfind("Clearable in 3 moves", 0), 0u) << painted.dump();

    const auto cleared = ReadState(dir / "cleared.json");
    EXPECT_TRUE(OnScreen(cleared, "ClearPanel")) << cleared.dump();
    const std::string fromClear = ReadState(dir / "clearcopy.json")["clipboard"];
    EXPECT_EQ(fromClear.rfind("Q1", 0), 0u) << fromClear;

    const auto back = ReadState(dir / "back.json");
    EXPECT_EQ(back["scene"], "Editor") << back.dump();
    EXPECT_EQ(back["editor"]["coins"], 3) << "the stage is as it was left";
    EXPECT_EQ(back["editor"]["cursor"], painted["editor"]["cursor"]);

    const auto saved = ReadState(dir / "saved.json");
    EXPECT_EQ(saved["editor"]["name"], "my stage 1") << saved.dump();
    EXPECT_TRUE(std::filesystem::is_regular_file(maker / "stages" / "my stage 1.json"));
    const std::string code = saved["editor"]["code"];
    EXPECT_EQ(saved["clipboard"], code);
    EXPECT_EQ(code, fromClear) << "the same stage has the same code wherever it is copied";
    ASSERT_GT(code.size(), 20u);

    // A fresh data folder: the grid's Enter a code, the code cut short, then whole, then played.
    Script import(dir.Path());
    import.Then("click 375 650").Then("click 605 160");
    // Enter a code gives the code field the keyboard.
    import.Then("type " + code.substr(0, 20)).Then("click 480 240");
    import.State("short.json");
    import.Then("click 310 335").Then("type " + code.substr(20)).Then("click 480 240");
    import.State("imported.json");
    import.Then("click 130 1110");  // Play on the first row
    import.Then("key Right").Then("key Up").Then("key Left");
    import.State("won.json");
    import.Then("quit");
    const ProcessResult second = RunProcess(
        {QUORVALE_BINARY, "--data-dir", player.string(), "--script", import.Write("import.txt").string()});
    ASSERT_EQ(second.status, 0) << second.err;

    const auto refused = ReadState(dir / "short.json");
    const std::string why = refused["your_stages_message"];
    EXPECT_EQ(why.rfind("Not imported", 0), 0u) << refused.dump();
    EXPECT_NE(why.find("cut short"), std::string::npos) << refused.dump();
    const auto imported = ReadState(dir / "imported.json");
    EXPECT_EQ(imported["your_stages_message"].get<std::string>().rfind("Imported as", 0), 0u) << imported.dump();
    std::size_t kept = 0;
    for (const auto& entry : std::filesystem::directory_iterator(player / "stages")) kept += entry.is_regular_file();
    EXPECT_EQ(kept, 1u) << "the refused code stored nothing";
    EXPECT_TRUE(OnScreen(ReadState(dir / "won.json"), "ClearPanel"));
    const auto summary = nlohmann::json::parse(second.out, nullptr, false);
    EXPECT_EQ(summary["outcome"], "cleared") << second.out;
    EXPECT_EQ(summary["coins"], 3);
}

}  // namespace
}  // namespace quorvale::test
