/*
 * Checks how stage files become StageDataObject values and how those values become text again.
 * LoadStage finds a file under the AssetLoader root, which is shared by the whole process, so
 * tests that load point it at the fixtures or a temp directory through StageScopedRoot. Decode and
 * Encode work on text alone and need no root. ValidFields, With and Join build JSON from raw field
 * texts, which lets a test break one field and compare the reported fault. A failed Decode gives
 * an empty result and an error text, while a failed LoadStage gives null and, for a file that
 * exists, one logged error.
 */
#include "puzzle/StageDataObject.h"
#include "core/Stage.h"

#include "platform/assets/AssetLoader.h"
#include "platform/log/Log.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

namespace quorvale {
namespace {

namespace fs = std::filesystem;

const fs::path kFixtureRoot = fs::path(QUORVALE_FIXTURES) / "stages";

// Swaps the process-wide asset root for the life of a scope. The destructor puts the old root back
// even when an ASSERT leaves the test early, so later tests do not read from a deleted temp
// directory.
class StageScopedRoot {
public:
    // The member initializer reads the old root before the body replaces it; the other way round,
    // the destructor would restore the new root.
    explicit StageScopedRoot(fs::path root) : _previous(AssetLoader::Root()) { AssetLoader::SetRoot(std::move(root)); }
    ~StageScopedRoot() { AssetLoader::SetRoot(_previous); }

private:
    fs::path _previous;
};

// Reads the raw bytes, without newline translation, because the encode test compares whole files
// exactly. A file that cannot be opened gives an empty string, which then shows up as a mismatch.
std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Creates the parent directories first, since a fresh temp directory has no Data folder, and
// replaces earlier content. The stream is a temporary that closes at the end of its statement, so
// the bytes are on file before LoadStage opens it.
void WriteStageFile(const fs::path& file, std::string_view bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A small valid stage as field texts, in file order; tests replace or drop one field at a time.
using Fields = std::vector<std::pair<std::string, std::string>>;

// The order is part of the contract: tests change entries by index, with 2 for Path, 7 for
// PortalPosition, 8 for PortalId and 9 for PortalLinkId. Inserting or moving a field here silently
// redirects those tests. The two portals have two ids and two links, which Decode requires as a
// minimum.
Fields ValidFields() {
    return {
        {"StartPoint", "[1, 1, 1]"},
        {"EndPoint", "[3, 1, 1]"},
        {"Path", "[[1, 0, 1], [2, 0, 1], [3, 0, 1]]"},
        {"Type", "[0, 5, 4]"},
        {"Wall", "[[0, 1, 1], [1, 1, 0], [2, 1, 0], [3, 1, 0], [1, 1, 2], [2, 1, 2], [3, 1, 2]]"},
        {"Coin", "[[2, 1, 1]]"},
        {"Rock", "[]"},
        {"PortalPosition", "[[3, 0, 1], [5, 0, 1]]"},
        {"PortalId", "[1, 2]"},
        {"PortalLinkId", "[2, 1]"},
        {"MapSize", "6"},
    };
}

// Pastes each value in unquoted and unchecked, so a field can hold deliberately broken JSON such
// as NaN or a trailing comma.
std::string Join(const Fields& fields) {
    std::string text = "{";
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i) text += ", ";
        text += "\"" + fields[i].first + "\": " + fields[i].second;
    }
    return text + "}";
}

// The valid stage with one field's text replaced, or dropped when the text is empty.
std::string With(const std::string& name, const std::string& value) {
    Fields fields = ValidFields();
    // Names are matched exactly, and a name that is not in the list leaves the stage valid, so a
    // misspelt name in a failure case shows up as a load that succeeds.
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        if (it->first != name) continue;
        if (value.empty()) {
            fields.erase(it);
        } else {
            it->second = value;
        }
        // Leaving the loop here is required after the erase, which invalidates the iterator that
        // the loop would otherwise advance.
        break;
    }
    return Join(fields);
}

// The path has neither the root nor an extension; the files on disk are named like
// Data/Stage_1.json below the asset root.
TEST(StagePathTest, IsTheStageNumberInDecimalWithoutLeadingZeros) {
    EXPECT_EQ(StagePath(1), "Data/Stage_1");
    EXPECT_EQ(StagePath(7), "Data/Stage_7");
    EXPECT_EQ(StagePath(10), "Data/Stage_10");
    EXPECT_EQ(StagePath(123), "Data/Stage_123");
}

TEST(StageDataObjectTest, LoadsAStageFileIntoTheElevenFields) {
    StageScopedRoot root(kFixtureRoot);
    LogCapture capture;
    const auto stage = LoadStage(3);
    ASSERT_NE(stage, nullptr);
    // A good load must be silent, so that an error line in the log points to a real fault.
    EXPECT_TRUE(capture.Lines().empty());

    EXPECT_EQ(stage->StartPoint, Position(1, 1, 1));
    EXPECT_EQ(stage->EndPoint, Position(6, 1, 3));
    EXPECT_EQ(stage->Path, (std::vector<Position>{{1, 0, 1}, {2, 0, 1}, {3, 0, 1}, {6, 0, 1}, {6, 0, 2}, {6, 0, 3}}));
    EXPECT_EQ(stage->Type, (std::vector<BlockType>{Tile_Start, Tile_1, Tile_Portal, Tile_Portal, Tile_Coin, Tile_Coin}));
    EXPECT_EQ(stage->Wall.size(), 34u);
    EXPECT_EQ(stage->Wall.front(), Position(0, 1, 0));
    EXPECT_EQ(stage->Wall.back(), Position(7, 1, 4));
    EXPECT_EQ(stage->Coin, (std::vector<Position>{{6, 1, 2}, {6, 1, 3}}));
    EXPECT_TRUE(stage->Rock.empty());
    EXPECT_EQ(stage->PortalPosition, (std::vector<Position>{{3, 0, 1}, {6, 0, 1}}));
    EXPECT_EQ(stage->PortalId, (std::vector<int>{1, 2}));
    EXPECT_EQ(stage->PortalLinkId, (std::vector<int>{2, 1}));
    EXPECT_EQ(stage->MapSize, 8.0f);

    // Stage 3 has no rocks, so stage 2 is loaded as well to cover a Rock list with an entry.
    const auto withRock = LoadStage(2);
    ASSERT_NE(withRock, nullptr);
    EXPECT_EQ(withRock->Rock, (std::vector<Position>{{3, 1, 1}}));
}

// A missing file counts as an ordinary answer, unlike a malformed one, which logs an error. Zero,
// negative and too large numbers take the same quiet path as a number whose file is absent.
TEST(StageDataObjectTest, AStageWithoutAFileIsNothingAndLogsNothing) {
    StageScopedRoot root(kFixtureRoot);
    LogCapture capture;
    for (int stage : {0, 5, STAGE_COUNT + 1, -1}) EXPECT_EQ(LoadStage(stage), nullptr) << stage;
    EXPECT_TRUE(capture.Lines().empty());
}

// Several numbers sit just past a limit. 3.4028236e38 fits a double but rounds to infinity as a
// float, while -1e400 overflows even a double and is reported by the parser. 2147483648 and
// -2147483649 are one step outside 32 bits, and 18446744073709551615 would become -1 if narrowed
// carelessly. The last case also repeats a position, which shows that list lengths are checked
// before duplicates.
TEST(StageDataObjectTest, AMalformedFileIsNothingWithOneErrorLineNamingFileAndFault) {
    struct Case {
        std::string text;
        // A fragment looked for within the logged line, so text around it may change without
        // breaking the case.
        std::string fault;
    };
    const Case cases[] = {
        {"", "not valid JSON"},
        {"StartPoint: [1, 1, 1]", "not valid JSON"},
        {Join(ValidFields()) + " {}", "not valid JSON"},
        {With("MapSize", "NaN"), "not valid JSON"},
        {With("StartPoint", "[1, 1, 1,]"), "not valid JSON"},
        {"{\"StartPoint\": \"\xff\xfe\"}", "not valid JSON"},
        {"[" + Join(ValidFields()) + "]", "the top level is not an object"},
        {std::string(100000, '[') + std::string(100000, ']'), "nested more than 32 levels deep"},
        {With("StartPoint", ""), "field 'StartPoint' is missing"},
        {With("PortalLinkId", ""), "field 'PortalLinkId' is missing"},
        {With("MapSize", ""), "field 'MapSize' is missing"},
        {With("StartPoint", "[1, 1]"), "field 'StartPoint' is not a list of three numbers"},
        {With("StartPoint", "[1, 1, 1, 1]"), "field 'StartPoint' is not a list of three numbers"},
        {With("StartPoint", "[1, null, 1]"), "field 'StartPoint' is not a list of three numbers"},
        {With("EndPoint", "{\"x\": 1, \"y\": 1, \"z\": 1}"), "field 'EndPoint' is not a list of three numbers"},
        {With("Path", "{}"), "field 'Path' is not a list"},
        {With("Wall", "[[0, 1, 1], [1, 1, true]]"), "field 'Wall' entry 1 is not a list of three numbers"},
        {With("Coin", "[[1, 1, 1], [2, 1, 1], [3, \"1\", 1]]"), "field 'Coin' entry 2 is not a list of three numbers"},
        {With("Rock", "[[2, 1, 1], 4]"), "field 'Rock' entry 1 is not a list of three numbers"},
        {With("Rock", "[[1e39, 1, 1]]"), "field 'Rock' entry 0 has a number that is not finite as a float"},
        {With("Rock", "[[3.4028236e38, 1, 1]]"), "field 'Rock' entry 0 has a number that is not finite as a float"},
        {With("StartPoint", "[1, -1e300, 1]"), "field 'StartPoint' has a number that is not finite as a float"},
        {With("Path", "[[1, 0, -1e400]]"), "has a number that is not finite: number overflow parsing '-1e400'"},
        {With("Type", "[0, 1.5]"), "field 'Type' entry 1 is not a whole number"},
        {With("Type", "[0, 20]"), "field 'Type' entry 1 is not a block type (0 to 19)"},
        {With("Type", "[-1]"), "field 'Type' entry 0 is not a block type (0 to 19)"},
        {With("Type", "[18446744073709551615]"), "field 'Type' entry 0 is not a block type (0 to 19)"},
        {With("Type", "4"), "field 'Type' is not a list"},
        {With("PortalId", "[1, 2147483648]"), "field 'PortalId' entry 1 is not a 32-bit integer"},
        {With("PortalId", "[-2147483649, 2]"), "field 'PortalId' entry 0 is not a 32-bit integer"},
        {With("PortalLinkId", "[\"2\", 1]"), "field 'PortalLinkId' entry 0 is not a whole number"},
        {With("MapSize", "\"6\""), "field 'MapSize' is not a number"},
        {With("MapSize", "[6]"), "field 'MapSize' is not a number"},
        {With("MapSize", "1e300"), "field 'MapSize' is not finite as a float"},
        {With("PortalId", "[1]"), "field 'PortalId' has 1 entries for 2 portals"},
        {With("PortalLinkId", "[]"), "field 'PortalLinkId' has 0 entries for 2 portals"},
        {With("PortalPosition", "[[3, 0, 1], [5, 0, 1], [3, 0, 1]]"), "field 'PortalId' has 2 entries for 3 portals"},
    };

    test::TempDir dir;
    StageScopedRoot root(dir.Path());
    // Every case overwrites this one file, so stage 1 is loaded afresh each time and the expected
    // path in the message stays the same.
    const fs::path file = dir / "Data" / "Stage_1.json";
    for (const Case& c : cases) {
        WriteStageFile(file, c.text);
        // A new capture for each case lets the test demand exactly one line per failed load.
        LogCapture capture;
        EXPECT_EQ(LoadStage(1), nullptr) << c.fault;
        const auto lines = capture.Lines();
        // Has to stop the test on a mismatch, because the checks below read the first line, which
        // does not exist in an empty list.
        ASSERT_EQ(lines.size(), 1u) << c.fault;
        EXPECT_EQ(lines[0].level, LogLevel::Error);
        EXPECT_NE(lines[0].text.find("Stage file " + file.string() + ": "), std::string::npos) << lines[0].text;
        EXPECT_NE(lines[0].text.find(c.fault), std::string::npos) << lines[0].text;
    }
}

TEST(StageDataObjectTest, AFileOverTheStageSizeCapIsRefusedBeforeParsing) {
    test::TempDir dir;
    StageScopedRoot root(dir.Path());
    const fs::path file = dir / "Data" / "Stage_1.json";
    // Valid JSON padded with spaces up to one byte over the cap.
    std::string text = Join(ValidFields());
    // Trailing spaces are legal JSON, so the size is the one thing that can make this text fail.
    text.resize(StageDataObject::MAX_FILE_BYTES + 1, ' ');
    WriteStageFile(file, text);

    LogCapture capture;
    EXPECT_EQ(LoadStage(1), nullptr);
    EXPECT_EQ(capture.Lines().size(), 1u);
    // The literal pins the cap at 2 * 1024 * 1024 bytes; changing MAX_FILE_BYTES means changing
    // this text too.
    EXPECT_EQ(capture.Count(LogLevel::Error, file.string() + ": larger than 2097152 bytes"), 1);

    // One byte less is exactly the cap, which is still accepted. The line count below stays at one
    // because the second load logs nothing.
    text.resize(StageDataObject::MAX_FILE_BYTES);
    WriteStageFile(file, text);
    EXPECT_NE(LoadStage(1), nullptr);
    EXPECT_EQ(capture.Lines().size(), 1u);
}

TEST(StageDataObjectTest, EqualPortalPositionsAreRefusedByIndex) {
    // Heights take part: the same cell at another height is a different portal.
    std::string error;
    Fields fields = ValidFields();
    // Entries 1 and 2 differ in height alone and are allowed, while 3 and 3.0 are the same
    // coordinate, so entries 0 and 3 clash. The id and link lists grow to four entries as well, or
    // the length check would fail first and hide the duplicate.
    fields[7].second = "[[3, 0, 1], [5, 0, 1], [5, 1, 1], [3.0, 0, 1]]";
    fields[8].second = "[1, 2, 3, 4]";
    fields[9].second = "[2, 1, 1, 1]";
    EXPECT_FALSE(StageDataObject::Decode(Join(fields), error).has_value());
    EXPECT_EQ(error, "field 'PortalPosition' entries 0 and 3 are equal");

    // Negative and positive zero compare equal although their bits differ, so a lookup keyed on
    // raw float bits would miss this pair.
    fields[7].second = "[[3, 0, 1], [5, 0, 1], [5, 1, 1], [-0.0, 0, 0], [0, 0, 0]]";
    fields[8].second = "[1, 2, 3, 4, 5]";
    fields[9].second = "[2, 1, 1, 1, 1]";
    EXPECT_FALSE(StageDataObject::Decode(Join(fields), error).has_value());
    EXPECT_EQ(error, "field 'PortalPosition' entries 3 and 4 are equal");

    // Near misses must pass: [3, 0, 2] shares x with entry 0, and [1, 0, 3] is entry 0 with x and
    // z swapped. The five ids and links set above still fit the five positions.
    fields[7].second = "[[3, 0, 1], [5, 0, 1], [5, 1, 1], [3, 0, 2], [1, 0, 3]]";
    EXPECT_TRUE(StageDataObject::Decode(Join(fields), error).has_value()) << error;
}

TEST(StageDataObjectTest, AcceptsWhatTheFieldsAllowBeyondTheFixtures) {
    std::string error;
    // Keys in any order, keys the model does not know (brackets inside a text do not count as
    // nesting), integral numbers written with a fraction, fractional and negative coordinates,
    // portal id lists longer than the portal list.
    const std::string text = R"({"MapSize": 2.5, "Comment": "a \" mark [[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[",
        "PortalLinkId": [2, 1, 9],
        "PortalId": [1, 2, 7], "PortalPosition": [[3.0, 0.0, 1.0], [-5, 0, 0.5]], "Rock": [],
        "Coin": [[2, 1.0, 1]], "Wall": [], "Type": [19, 0], "Path": [[-0.25, 0, 1e2]],
        "EndPoint": [0, 0, 0], "StartPoint": [1, 1, 1]})";
    // In the unknown Comment text an escaped quote comes before the brackets. A depth count that
    // ended the text at that quote would take the brackets for real nesting and refuse the stage.
    const auto data = StageDataObject::Decode(text, error);
    ASSERT_TRUE(data.has_value()) << error;
    EXPECT_EQ(data->MapSize, 2.5f);
    EXPECT_EQ(data->PortalPosition, (std::vector<Position>{{3, 0, 1}, {-5, 0, 0.5f}}));
    // Surplus ids are kept, not cut to the number of portals; a list that is too short is the
    // error.
    EXPECT_EQ(data->PortalId, (std::vector<int>{1, 2, 7}));
    // The digits in an enumerator's name are not its value: 19, the highest accepted number, is
    // Tile_15.
    EXPECT_EQ(data->Type, (std::vector<BlockType>{Tile_15, Tile_Start}));
    EXPECT_EQ(data->Path, (std::vector<Position>{{-0.25f, 0, 100}}));
    EXPECT_TRUE(data->Wall.empty());
}

TEST(StageDataObjectTest, LargeListsDecodeWithoutQuadraticWork) {
    // 200000 portals: checking them for equal entries pairwise would take far too long.
    constexpr int count = 200000;
    std::string positions;
    std::string ids;
    for (int i = 0; i < count; ++i) {
        if (i) {
            positions += ',';
            ids += ',';
        }
        positions += '[';
        // Maps i to a grid 1000 wide, so all positions differ: 0 gives [0,0,0], 1000 gives [0,0,1]
        // and 199999 gives [999,0,199].
        positions += std::to_string(i % 1000);
        positions += ",0,";
        positions += std::to_string(i / 1000);
        positions += ']';
        ids += std::to_string(i);
    }
    Fields fields = ValidFields();
    // Path grows to 200000 cells while Type keeps three entries, and Decode accepts that, so it
    // does not compare the two lengths. The whole text is several megabytes, above the file cap,
    // which does not apply when Decode is called directly.
    fields[2].second = "[" + positions + "]";
    fields[7].second = "[" + positions + "]";
    fields[8].second = "[" + ids + "]";
    fields[9].second = "[" + ids + "]";

    std::string error;
    const auto data = StageDataObject::Decode(Join(fields), error);
    ASSERT_TRUE(data.has_value()) << error;
    EXPECT_EQ(data->PortalPosition.size(), static_cast<std::size_t>(count));
    EXPECT_EQ(data->Path.back(), Position(999, 0, 199));

    // The added [0,0,0] repeats entry 0 and lands at index 200000, the far end of the list. Ids
    // and links get one more entry each to pass the length check.
    fields[7].second = "[" + positions + ",[0,0,0]]";
    fields[8].second = "[" + ids + ",0]";
    fields[9].second = "[" + ids + ",0]";
    EXPECT_FALSE(StageDataObject::Decode(Join(fields), error).has_value());
    EXPECT_EQ(error, "field 'PortalPosition' entries 0 and 200000 are equal");
}

TEST(StageDataObjectTest, EncodeWritesTheStageFileFormatFieldByFieldInDeclaredOrder) {
    StageScopedRoot root(kFixtureRoot);
    for (int stage = 1; stage <= 4; ++stage) {
        const auto data = LoadStage(stage);
        ASSERT_NE(data, nullptr) << stage;
        // The comparison is byte for byte, so the fixtures must keep the exact spacing, number
        // style and line ends that Encode writes. Reformatting a fixture by hand fails here even
        // if its data is unchanged.
        EXPECT_EQ(data->Encode(), ReadFile(kFixtureRoot / "Data" / ("Stage_" + std::to_string(stage) + ".json")))
            << stage;
    }
}

TEST(StageDataObjectTest, EncodedFloatsReadBackBitForBit) {
    StageDataObject data;
    // The values sit where short decimal output tends to lose bits: 0.1 and 1/3 have no exact
    // binary form, 3.4028235e38 is the largest finite float, 1.17549435e-38 the smallest normal
    // one and 1e-45 the smallest subnormal. 16777216 is 2^24, beyond which floats skip whole
    // numbers.
    data.StartPoint = {0.1f, -2.5f, 1e-7f};
    data.EndPoint = {3.4028235e38f, -1.17549435e-38f, 16777216.0f};
    data.Path = {{1.0f / 3.0f, 0, -4.75f}, {123456.789f, 2, 3}};
    data.Type = {Tile_Start, Tile_15};
    data.Coin = {{1e-45f, 1, 7}};
    data.PortalPosition = {{4, 0, 2}};
    // Written as a subtraction because 2147483648 does not fit an int, so its negated literal
    // would have a wider type and be refused as narrowing inside braces.
    data.PortalId = {-2147483647 - 1};
    data.PortalLinkId = {2147483647};
    data.MapSize = 0.7f;

    std::string error;
    const auto decoded = StageDataObject::Decode(data.Encode(), error);
    ASSERT_TRUE(decoded.has_value()) << error << "\n" << data.Encode();
    EXPECT_EQ(*decoded, data);
    // Comparing floats by value treats differently stored zeros as equal, so the bytes are
    // compared as well.
    EXPECT_EQ(std::memcmp(&decoded->StartPoint, &data.StartPoint, sizeof(Position)), 0);
    EXPECT_EQ(std::memcmp(&decoded->Path[0].x, &data.Path[0].x, sizeof(float)), 0);
}

// JSON has no infinity, so Encode still produces valid text and the failure appears on reading:
// null is not a number. A caller that must be able to reload what it writes has to keep its floats
// finite.
TEST(StageDataObjectTest, ANonFiniteFloatIsEncodedAsNullWhichDecodeRefuses) {
    StageDataObject data;
    data.MapSize = std::numeric_limits<float>::infinity();
    const std::string text = data.Encode();
    EXPECT_NE(text.find("\"MapSize\": null"), std::string::npos) << text;
    std::string error;
    EXPECT_FALSE(StageDataObject::Decode(text, error).has_value());
    EXPECT_EQ(error, "field 'MapSize' is not a number");
}

}  // namespace
}  // namespace quorvale
