// The manifest: what it refuses, and hand edits applied after generation.
#include "puzzle/model/StageChecker.h"
#include "stagemodel/StageSet.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

namespace quorvale::stages {
namespace {

// Writes manifest text to a temporary folder and reads it back with ReadManifest, so the tests go
// through a real file. Malformed manifests must be refused while reading, each with its own
// message. The edit test goes one step further and hands an entry to MakeStage, which generates
// the board from its seed, applies the edits and then refuses the result if it is no longer sound.
std::optional<std::vector<ManifestEntry>> ReadText(const std::string& text, std::string& error) {
    test::TempDir dir;
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before ReadManifest opens it.
    std::ofstream(dir / "manifest.json") << text;
    return ReadManifest(dir / "manifest.json", error);
}

struct BadManifest {
    const char* name;
    const char* text;
    // A fragment that the error must contain, not the whole message.
    const char* message;
};

class BadManifestTest : public testing::TestWithParam<BadManifest> {};

TEST_P(BadManifestTest, IsRefusedWithAReason) {
    std::string error;
    EXPECT_FALSE(ReadText(GetParam().text, error));
    EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
}

// A misspelt control such as coin for coins has to be refused. If it were ignored, the stage would
// quietly be made with the default count.
INSTANTIATE_TEST_SUITE_P(
    Manifests, BadManifestTest,
    testing::Values(BadManifest{"NotJson", "{\"stages\": [", "not valid JSON"},
                    BadManifest{"NoStages", "{\"levels\": []}", "no list 'stages'"},
                    BadManifest{"NoSeed", "{\"stages\": [{\"stage\": 1}]}", "needs a whole 'stage' and 'seed'"},
                    BadManifest{"MisspeltControl", "{\"stages\": [{\"stage\": 1, \"seed\": 2, \"coin\": 3}]}",
                                "unknown key 'coin'"},
                    BadManifest{"WrongType", "{\"stages\": [{\"stage\": 1, \"seed\": 2, \"coins\": \"3\"}]}",
                                "'coins' is not a whole number"},
                    BadManifest{"BadEdit",
                                "{\"stages\": [{\"stage\": 1, \"seed\": 2, \"edits\": [{\"op\": \"paint\", "
                                "\"cell\": [1, 1]}]}]}",
                                "an edit is not"}),
    [](const testing::TestParamInfo<BadManifest>& p) { return std::string(p.param.name); });

TEST(StageSetTest, EditsApplyAfterGenerationAndAreChecked) {
    std::string error;
    // The entries below repeat this stage, seed and coin count, so they generate the same board
    // and a wall found in this one is there to be edited.
    const auto plain = ReadText("{\"stages\": [{\"stage\": 3, \"seed\": 11, \"coins\": 2}]}", error);
    ASSERT_TRUE(plain) << error;
    const auto made = MakeStage(plain->front(), error);
    ASSERT_TRUE(made) << error;

    // Removing a wall beside the floor opens the board: the edited stage is refused.
    const StageDataObject& d = made->data;
    const Position& floor = d.Path.front();
    const Position* wall = nullptr;
    for (const Position& w : d.Wall) {
        // A sum of exactly 1 means the wall shares a side with the floor cell; a diagonal
        // neighbour gives 2. The last such wall is kept, and either would serve.
        if (std::abs(w.x - floor.x) + std::abs(w.z - floor.z) == 1.0f) wall = &w;
    }
    // The pointer is read below, so the test has to stop here if no wall lies beside that floor
    // cell.
    ASSERT_NE(wall, nullptr);
    // The casts write a coordinate as 4, where std::to_string of a float would give 4.000000.
    const std::string edit = "{\"stages\": [{\"stage\": 3, \"seed\": 11, \"coins\": 2, \"edits\": [{\"op\": "
                             "\"remove_wall\", \"cell\": [" +
                             std::to_string(static_cast<int>(wall->x)) + ", " + std::to_string(static_cast<int>(wall->z)) +
                             "]}]}]}";
    const auto edited = ReadText(edit, error);
    ASSERT_TRUE(edited) << error;
    // The manifest itself reads without error; the refusal comes from MakeStage, once the edit has
    // been applied.
    EXPECT_FALSE(MakeStage(edited->front(), error));
    EXPECT_NE(error.find("holds no wall"), std::string::npos) << error;

    // Removing a wall that is not there names the cell.
    const auto missing = ReadText(
        "{\"stages\": [{\"stage\": 3, \"seed\": 11, \"coins\": 2, \"edits\": [{\"op\": \"remove_wall\", \"cell\": "
        "[100, 100]}]}]}",
        error);
    // The edit is well formed, so reading succeeds; only making the stage can show that no wall
    // stands at that cell.
    ASSERT_TRUE(missing) << error;
    EXPECT_FALSE(MakeStage(missing->front(), error));
    EXPECT_NE(error.find("(100, 100) finds nothing to remove"), std::string::npos) << error;
}

}  // namespace
}  // namespace quorvale::stages
