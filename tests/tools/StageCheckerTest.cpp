// The checker against a table of broken stage files: each break gives exactly one message, naming
// the file and the cell at fault.
#include "puzzle/model/StageChecker.h"
#include "support/StageSketch.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <functional>

namespace quorvale::stages {
namespace {

using Json = nlohmann::json;

// A valid stage: a rock, a coin and a pair of portals on floor.
const std::vector<std::string> kValid = {"#######",
                                         "#S.R.P#",
                                         "#######",
                                         "#Q..C##",
                                         "#######"};

// One way to break a stage file and a part of the message it must give.
struct BrokenCase {
    // Serves as both the file name and the test name, so it must be unique and hold only letters,
    // digits or underscores.
    const char* name;
    // Either an edit of the valid stage's JSON or, when text is set, the whole file.
    std::function<void(Json&)> edit;
    // Empty means that the edited valid stage is used, so a case cannot ask for an empty file this
    // way.
    std::string text;
    const char* message;
};

// Writes the file for a case and returns its path. The valid stage is drawn anew each time, so one
// case's edit cannot leak into another.
std::string WriteCase(const test::TempDir& dir, const BrokenCase& c) {
    std::string text = c.text;
    if (text.empty()) {
        Json stage = Json::parse(test::SketchStage(kValid));
        if (c.edit) c.edit(stage);
        text = stage.dump();
    }
    const auto file = dir / (std::string(c.name) + ".json");
    std::ofstream(file, std::ios::binary) << text;
    return file.string();
}

class CheckerTest : public testing::TestWithParam<BrokenCase> {};

// Exactly one fault is demanded, so each edit must break a single rule; one that also upsets a
// second rule fails here even if the expected message is among those given.
TEST_P(CheckerTest, GivesOneMessageNamingTheFault) {
    const BrokenCase& c = GetParam();
    test::TempDir dir;
    const std::string file = WriteCase(dir, c);
    const auto faults = CheckStageFile(file);
    ASSERT_EQ(faults.size(), 1u) << (faults.empty() ? std::string("no fault") : faults.front() + " ...");
    // rfind with position 0 can match only at the very start, so this tests for the file name as a
    // prefix.
    EXPECT_EQ(faults.front().rfind(file + ": ", 0), 0u) << faults.front();
    EXPECT_NE(faults.front().find(c.message), std::string::npos) << faults.front();
}

// The cells follow from kValid, whose five rows run from z = 4 down to z = 0: the start is (1, 3),
// the rock (3, 3), the coin (4, 1) and the portals (5, 3) and (1, 1). List indexes follow the
// sketch's scan, top row first and left to right, so Wall[0] is (0, 4) and Path[1] is (2, 3).
// Redrawing kValid means revising both the edits and the messages. In NotFiniteAsFloat, 1e39 fits
// a double but not a float; HugeFile is valid JSON two bytes over the limit, so only its size is
// at fault.
const BrokenCase kBroken[] = {
    {"NotJson", {}, "{\"StartPoint\": [1, 1", "not valid JSON"},
    {"NaNIsNotJson", {}, "{\"StartPoint\": [NaN, 1, 1]}", "not valid JSON"},
    {"WrongType", [](Json& s) { s["Path"] = "floor"; }, "", "field 'Path' is not a list"},
    {"MissingField", [](Json& s) { s.erase("Rock"); }, "", "field 'Rock' is missing"},
    {"NotFiniteAsFloat", [](Json& s) { s["Coin"][0] = {4, 1, 1e39}; }, "", "not finite as a float"},
    {"HugeFile", {}, "[" + std::string(MAX_STAGE_FILE_BYTES, ' ') + "]", "bytes, more than"},
    {"StartOffTheFloor", [](Json& s) { s["StartPoint"] = {2, 1, 2}; }, "", "start at (2, 2) is not a Path cell"},
    {"CoinOffTheFloor", [](Json& s) { s["Coin"][0] = {5, 1, 1}; }, "", "coin at (5, 1) is not on a Path cell"},
    {"RockOffTheFloor", [](Json& s) { s["Rock"][0] = {3, 1, 2}; }, "", "rock at (3, 2) is not on a Path cell"},
    {"OpenEdge",
     [](Json& s) {
         auto& walls = s["Wall"];
         for (std::size_t i = 0; i < walls.size(); ++i) {
             // Matches the wall to the left of the start. Erasing moves the next wall into slot i
             // and the loop passes over it, which does no harm because only one wall is at this
             // cell.
             if (walls[i] == Json{0, 1, 3}) walls.erase(i);
         }
     },
     "", "cell (0, 3) beside floor cell (1, 3) holds no wall"},
    {"PortalIdsTooMany", [](Json& s) { s["PortalId"].push_back(3); }, "", "PortalId has 3 entries for 2 portals"},
    {"PortalLinksTooMany", [](Json& s) { s["PortalLinkId"].push_back(1); }, "", "PortalLinkId has 3 entries for 2 portals"},
    {"PortalIdsTooFew", [](Json& s) { s["PortalId"].erase(1); }, "", "field 'PortalId' has 1 entries for 2 portals"},
    {"LinkToNothing", [](Json& s) { s["PortalLinkId"][1] = 9; }, "", "portal at (1, 1) leads to id 9, which no portal has"},
    {"WallHeight", [](Json& s) { s["Wall"][0][1] = 0; }, "", "wall at (0, 4) has height 0, not 1"},
    {"StartHeight", [](Json& s) { s["StartPoint"][1] = 0; }, "", "start at (1, 3) has height 0, not 1"},
    {"PathHeight", [](Json& s) { s["Path"][1][1] = 1; }, "", "Path cell at (2, 3) has height 1, not 0"},
    {"PortalHeight", [](Json& s) { s["PortalPosition"][0][1] = 0.5; }, "", "portal at (5, 3) has height 0.5, not 0"},
    {"CoinHeight", [](Json& s) { s["Coin"][0][1] = 2; }, "", "coin at (4, 1) has height 2, not 1"},
    {"HalfCell", [](Json& s) { s["Wall"][0][0] = 0.5; }, "", "wall at (0.5, 1, 4) is not on a whole-number cell"},
    {"TypeCount", [](Json& s) { s["Type"].erase(0); }, "", "Type has 8 entries for 9 Path cells"},
    {"NoCoins", [](Json& s) { s["Coin"] = Json::array(); }, "", "there are no coins"},
    {"CoinOnStart", [](Json& s) { s["Coin"].push_back({1, 1, 3}); }, "", "coin at (1, 3) is on the start cell"},
    {"FloorTwice", [](Json& s) { s["Path"].push_back({2, 0, 3}); s["Type"].push_back(5); }, "", "Path cell (2, 3) is listed twice"},
    {"WallOnFloor", [](Json& s) { s["Wall"].push_back({2, 1, 3}); }, "", "Path cell (2, 3) also holds a wall"},
    {"FarFromTheOrigin",
     [](Json& s) {
         // The lists and the start move together, so the board still fits itself and only the
         // distance is wrong. The right-hand wall at x = 6 ends up at 1006, while z still reaches
         // 4, hence (1006, 4) in the message.
         for (const char* field : {"Path", "Wall", "Coin", "Rock", "PortalPosition"})
             for (auto& p : s[field]) p[0] = p[0].get<float>() + 1000.0f;
         s["StartPoint"][0] = s["StartPoint"][0].get<float>() + 1000.0f;
     },
     "", "the board reaches (1006, 4), more than 100 cells from the origin"},
    {"PortalTwinOutsideTheWalls",
     [](Json& s) {
         // The twin stands alone past the walls; the floor it stood on stays walled in.
         s["PortalPosition"][1] = {1, 0, -3};
     },
     "", "portal at (1, -3) lies outside the walls: cell (2, -3) beside it holds no wall"},
    {"TwoRocksOneCell", [](Json& s) { s["Rock"].push_back({3, 1, 3}); }, "", "rock at (3, 3) shares its cell"},
};

// Names each test after its case, so a failure shows which break was missed.
INSTANTIATE_TEST_SUITE_P(Broken, CheckerTest, testing::ValuesIn(kBroken),
                         [](const testing::TestParamInfo<BrokenCase>& p) { return std::string(p.param.name); });

// The base of the whole table: with no edit and no text, WriteCase writes the valid stage as
// drawn. If this fails, the broken cases say little, since their one fault may not come from their
// edit.
TEST(StageCheckerTest, AcceptsAValidStage) {
    test::TempDir dir;
    const std::string file = WriteCase(dir, {"Valid", {}, "", ""});
    EXPECT_EQ(CheckStageFile(file), std::vector<std::string>{});
}

TEST(StageCheckerTest, ReportsEveryFaultOfAFile) {
    test::TempDir dir;
    const std::string file = WriteCase(dir, {"Many",
                                             [](Json& s) {
                                                 // Two unrelated breaks, a wall of height 0 and a
                                                 // portal leading to an id that does not exist. Both
                                                 // must be counted, so the checker may not stop at
                                                 // the first.
                                                 s["Wall"][0][1] = 0;
                                                 s["PortalLinkId"][1] = 9;
                                             },
                                             "", ""});
    EXPECT_EQ(CheckStageFile(file).size(), 2u);
}

// A file that cannot be opened comes back as an ordinary fault in the list, so callers handle it
// like a broken stage.
TEST(StageCheckerTest, AMissingFileIsAMessage) {
    const auto faults = CheckStageFile("/nonexistent/Stage_1.json");
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_NE(faults.front().find("cannot be read"), std::string::npos) << faults.front();
}

}  // namespace
}  // namespace quorvale::stages
