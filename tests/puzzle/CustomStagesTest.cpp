// The player's own stages in the data folder: saved whole in the shipped format, listed, renamed
// and deleted; a name that could leave the folder is refused, and a save leaves no scratch file.
#include "puzzle/CustomStages.h"
#include "support/StageSketch.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace quorvale::test {
namespace {

StageDataObject Small(const char* row) {
    std::string error;
    return *StageDataObject::Decode(SketchStage({"#####", row, "#####"}), error);
}

TEST(CustomStages, SavedStagesComeBackListedRenamedAndDeleted) {
    TempDir data;
    const CustomStages store(data.Path());
    std::string error;
    EXPECT_TRUE(store.List().empty()) << "no folder yet is no stages";
    ASSERT_TRUE(store.Save("three coins", Small("#SCC#"), error)) << error;
    ASSERT_TRUE(store.Save("A_first-1", Small("#S.C#"), error)) << error;
    EXPECT_EQ(store.List(), (std::vector<std::string>{"A_first-1", "three coins"}));
    EXPECT_EQ(store.FileOf("three coins"), data.Path() / "stages" / "three coins.json");
    EXPECT_EQ(*store.Load("three coins", error), Small("#SCC#"));
    // Saving under a used name replaces that stage; nothing but the stage files is left behind.
    ASSERT_TRUE(store.Save("three coins", Small("#SC.#"), error)) << error;
    EXPECT_EQ(*store.Load("three coins", error), Small("#SC.#"));
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(store.Folder())) ++files;
    EXPECT_EQ(files, 2u);

    ASSERT_TRUE(store.Rename("three coins", "two coins", error)) << error;
    EXPECT_FALSE(store.Rename("two coins", "A_first-1", error)) << "renaming over another stage";
    EXPECT_NE(error.find("already"), std::string::npos);
    EXPECT_FALSE(store.Rename("missing", "other", error));
    ASSERT_TRUE(store.Remove("A_first-1", error)) << error;
    EXPECT_FALSE(store.Remove("A_first-1", error));
    EXPECT_EQ(store.List(), std::vector<std::string>{"two coins"});
    EXPECT_FALSE(store.Load("A_first-1", error));
}

TEST(CustomStages, NamesThatAreNotPlainFileNamesAreRefused) {
    TempDir data;
    const CustomStages store(data.Path());
    std::string error;
    for (const char* bad : {"", "../escape", "a/b", ".hidden", " lead", "-dash", "tab\there", "name.json",
                            "a name that is much longer than forty characters"}) {
        EXPECT_FALSE(store.Save(bad, Small("#SCC#"), error)) << bad;
        EXPECT_FALSE(error.empty());
    }
    EXPECT_FALSE(std::filesystem::exists(data.Path() / "escape.json"));
    EXPECT_TRUE(store.List().empty());
}

TEST(CustomStages, AStageThatCannotBeWrittenSaysWhyAndLeavesTheOldOne) {
    TempDir data;
    const CustomStages store(data.Path());
    std::string error;
    ASSERT_TRUE(store.Save("kept", Small("#SCC#"), error)) << error;
    // A folder where the stage's file would go: the rename over it fails, whoever runs the test.
    std::filesystem::create_directories(store.FileOf("blocked") / "inside");
    EXPECT_FALSE(store.Save("blocked", Small("#S.C#"), error));
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
    EXPECT_EQ(store.List(), std::vector<std::string>{"kept"}) << "a scratch file or the folder was listed";
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(store.Folder())) ++entries;
    EXPECT_EQ(entries, 2u) << "the scratch file was left behind";

    // A data folder whose stages/ is a file.
    TempDir other;
    std::ofstream(other.Path() / "stages") << "not a folder";
    EXPECT_FALSE(CustomStages(other.Path()).Save("any", Small("#SCC#"), error));
    EXPECT_NE(error.find("cannot make"), std::string::npos) << error;
}

}  // namespace
}  // namespace quorvale::test
