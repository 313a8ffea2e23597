// Share codes: every shipped stage survives the round trip and fits a chat line; hostile texts get
// a message and nothing else; an imported code is kept only when its stage can be cleared.
#include "core/Stage.h"
#include "puzzle/CustomStages.h"
#include "puzzle/StageCode.h"
#include "puzzle/model/StageChecker.h"
#include "puzzle/model/StageImport.h"
#include "stagemodel/StageSet.h"
#include "support/StageSketch.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

namespace quorvale::stages {
namespace {

// Sends stages through EncodeStageCode and DecodeStageCode and compares what comes back, first for
// the shipped files and then for a board built to break their usual patterns. Damaged or foreign
// texts then go to the decoder alone, and each must fail with a message holding a given fragment.
// The last test puts codes through ImportStageCode into a store in a temporary folder, where
// refused codes must leave nothing before a good one is added. The tests pass one error string
// from call to call, so it is cleared wherever its new content is what counts.
StageDataObject ShippedStage(int n) {
    const LoadedStage loaded = ReadStageFile(StageFile(QUORVALE_STAGE_ASSETS, n));
    // ASSERT macros work only in functions returning void, so a failed read is recorded here and
    // the caller goes on with an empty stage.
    EXPECT_TRUE(loaded.data) << loaded.error;
    return loaded.data.value_or(StageDataObject{});
}

bool UrlAndChatSafe(const std::string& code) {
    // The casts matter because isdigit and isupper are undefined for negative char values, which a
    // byte above 127 can be. Lower case, spaces and punctuation fail; an empty code would pass.
    return std::all_of(code.begin(), code.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)) || std::isupper(static_cast<unsigned char>(c)); });
}

TEST(StageCode, EveryShippedStageComesBackWholeFromAShortSafeCode) {
    std::size_t longest = 0;
    for (int n = 1; n <= STAGE_COUNT; ++n) {
        SCOPED_TRACE("stage " + std::to_string(n));
        const StageDataObject stage = ShippedStage(n);
        std::string error;
        const auto code = EncodeStageCode(stage, error);
        ASSERT_TRUE(code) << error;
        EXPECT_LE(code->size(), 120u) << *code;
        EXPECT_TRUE(UrlAndChatSafe(*code)) << *code;
        longest = std::max(longest, code->size());
        const auto back = DecodeStageCode(*code, error);
        ASSERT_TRUE(back) << error;
        // Equality covers the whole stage object, so a list that came back in another order would
        // fail here as well.
        EXPECT_EQ(*back, stage) << "the decoded stage differs from the file";
        // Read the way a person might type it back.
        std::string typed = *code;
        std::transform(typed.begin(), typed.end(), typed.begin(), [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
        // The insertion splits the code after its sixth character, so the decoder has to drop
        // spaces and hyphens as well as accept lower case.
        typed.insert(6, " - ");
        EXPECT_TRUE(DecodeStageCode(typed, error)) << error;
    }
    RecordProperty("longest_code", static_cast<int>(longest));
}

TEST(StageCode, BoardsUnlikeTheShippedOnesComeBackToo) {
    // Walls of its own beyond the ring, portals that are not pairs, an end point of its own and an
    // odd floor kind: each takes the longer road through the code.
    std::string error;
    auto stage = *StageDataObject::Decode(test::SketchStage({"#######", "#S.1.a#", "#C...C#", "#######"}, {{1, 1}}), error);
    // The sketch is seven cells wide and four high, so x 9, z 9 lies outside it and cannot be part
    // of the ring.
    stage.Wall.push_back({9, 1, 9});
    stage.EndPoint = {3, 1, 1};
    // Type runs parallel to Path, so this changes the kind of the second floor cell and leaves its
    // position alone.
    stage.Type[1] = Tile_End;
    stage.MapSize = 30;
    const auto code = EncodeStageCode(stage, error);
    ASSERT_TRUE(code) << error;
    const auto back = DecodeStageCode(*code, error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->Wall, stage.Wall);
    EXPECT_EQ(back->PortalLinkId, stage.PortalLinkId);
    EXPECT_EQ(back->EndPoint, stage.EndPoint);
    // The floor comes back by rows, each cell with its kind.
    for (std::size_t i = 0; i < stage.Path.size(); ++i) {
        // Path may come back in another order, so indexes cannot be compared directly. The cell is
        // looked up by position, and the index found in back->Path then selects its kind in
        // back->Type.
        const auto at = std::find(back->Path.begin(), back->Path.end(), stage.Path[i]);
        ASSERT_NE(at, back->Path.end());
        EXPECT_EQ(back->Type[static_cast<std::size_t>(at - back->Path.begin())], stage.Type[i]);
    }
    EXPECT_EQ(back->MapSize, 30.0f);
}

TEST(StageCode, HostileTextsAreRefusedWithAMessageThatSaysWhy) {
    std::string error;
    const std::string good = *EncodeStageCode(ShippedStage(1), error);
    std::string flipped = good;
    // The replacement depends on what is there, so the text differs from the good code whichever
    // character stood at index 8, yet still uses an allowed letter.
    flipped[8] = flipped[8] == 'A' ? 'B' : 'A';
    std::string newer = good;
    // The second character carries the version, as in the Q1 prefix; raising it must be reported
    // as a newer version and not as damage.
    newer[1] = '7';
    // Each fragment in says ties a text to its own reason for refusal. Positions in messages count
    // from one: the control character put in at index 10 is reported as character 11.
    const struct {
        const char* what;
        std::string text;
        const char* says;
    } cases[] = {
        {"empty", "", "empty"},
        {"only spaces", "   ", "empty"},
        {"another text", "hello there", "not a stage code"},
        {"a stray character", good.substr(0, 10) + "!" + good.substr(11), "'!'"},
        {"a control character", good.substr(0, 10) + "\x01" + good.substr(11), "character 11"},
        {"cut short", good.substr(0, good.size() - 7), "cut short"},
        {"only its start", "Q1", "cut short"},
        {"with more after it", good + "ABC", "too many"},
        {"mistyped", flipped, "damaged"},
        {"a newer version", newer, "newer version"},
        {"oversized", "Q1" + std::string(5000, 'A'), "too long"},
        {"oversized after spaces go", "Q1" + std::string(1500, 'A'), "too long"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, a message left by the previous case could satisfy the search below.
        error.clear();
        EXPECT_FALSE(DecodeStageCode(c.text, error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

TEST(StageCode, OnlyACodeWhoseStageCanBeClearedIsKept) {
    test::TempDir data;
    const CustomStages store(data.Path());
    std::string error, name;
    // A board the checker accepts but whose coin no move reaches.
    const auto stuck = *StageDataObject::Decode(test::SketchStage({"#######", "#S.#C.#", "#######"}), error);
    // The wall at x 3 shuts the coin off from the start. Passing the checker first shows that the
    // import must refuse this board for being unclearable, not for being malformed.
    ASSERT_EQ(CheckStage(stuck, "stuck"), std::vector<std::string>{});
    auto unenclosed = *StageDataObject::Decode(test::SketchStage({"#####", "#S.C#", "#####"}), error);
    // This takes away the wall just right of the coin at (3, 1), which opens the ring. Encoding
    // still has to succeed, since its result is dereferenced below.
    std::erase(unenclosed.Wall, Position(4, 1, 1));
    const std::string refused[] = {*EncodeStageCode(stuck, error), *EncodeStageCode(unenclosed, error), "Q1XYZ", "nonsense"};
    for (const std::string& code : refused) {
        error.clear();
        EXPECT_FALSE(ImportStageCode(code, store, name, error)) << code;
        EXPECT_FALSE(error.empty());
    }
    EXPECT_TRUE(store.List().empty()) << "a refused code left a stage behind";
    // The folder may be absent or empty. Existence is tested first because is_empty throws for a
    // path that does not exist.
    EXPECT_FALSE(std::filesystem::exists(store.Folder()) && !std::filesystem::is_empty(store.Folder()));

    const std::string code = *EncodeStageCode(ShippedStage(STAGE_COUNT), error);
    const auto imported = ImportStageCode(code, store, name, error);
    ASSERT_TRUE(imported) << error;
    EXPECT_GT(imported->moves, 0);
    // ImportStageCode fills in name, and that name must be the sole entry, which also shows that
    // the four refused codes added none.
    EXPECT_EQ(store.List(), std::vector<std::string>{name});
    EXPECT_EQ(CheckStageFile(store.FileOf(name)), std::vector<std::string>{});
    EXPECT_EQ(*store.Load(name, error), ShippedStage(STAGE_COUNT));
}

}  // namespace
}  // namespace quorvale::stages
