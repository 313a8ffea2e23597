// The stage tools' faults and the editor's proof in the player's language: real faults of the code
// reader, the store and the checker come out in German with their numbers and names kept.
#include "platform/i18n/Translation.h"
#include "puzzle/CustomStages.h"
#include "puzzle/FaultText.h"
#include "puzzle/StageCode.h"
#include "puzzle/StageProof.h"
#include "puzzle/model/StageChecker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace quorvale {
namespace {

class FaultTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::filesystem::path locale = QUORVALE_LOCALE_DIR;
        if (!std::filesystem::exists(locale / "de" / "LC_MESSAGES" / "quorvale.mo")) GTEST_SKIP() << "no catalogues built";
        setenv("LC_ALL", "C.UTF-8", 1);
        setenv("LANGUAGE", "de", 1);
        Translation::Open(locale);
    }
    void TearDown() override {
        unsetenv("LANGUAGE");
        unsetenv("LC_ALL");
        std::setlocale(LC_ALL, "C");
    }
};

std::string DecodeFault(const std::string& code) {
    std::string error;
    EXPECT_FALSE(DecodeStageCode(code, error).has_value()) << code;
    return error;
}

TEST_F(FaultTextTest, RealFaultsComeOutInGermanWithTheirPartsKept) {
    StageDataObject noCoins;
    noCoins.Path = {{0, 0, 0}, {1, 0, 0}};
    noCoins.Type = {Tile_1, Tile_1};
    noCoins.StartPoint = {0, 1, 0};
    const std::vector<std::string> faults = stages::CheckStage(noCoins, "the code's stage");
    const auto coinless = std::find_if(faults.begin(), faults.end(),
                                       [](const std::string& f) { return f.find("no coins") != std::string::npos; });
    ASSERT_NE(coinless, faults.end());

    struct Case {
        std::string english;
        std::string german;
    } cases[] = {
        // Whole texts.
        {DecodeFault(""), "der Levelcode ist leer"},
        {DecodeFault("hello"), "das ist kein Levelcode: Levelcodes beginnen mit Q1"},
        {*CustomStages::NameProblem(""), "ein Level braucht einen Namen"},
        // A form with numbers: they are put back in order.
        {DecodeFault("Q1" + std::string(2000, 'A')), "dieser Text ist zu lang für einen Levelcode (2002 Zeichen; ein Code hat höchstens 1000)"},
        // A subject and its fault, both translated.
        {*coinless, "das Level des Codes: es gibt keine Münzen, also ist das Level nie zu schaffen"},
    };
    for (const Case& c : cases) EXPECT_EQ(TranslateFault(c.english), c.german) << c.english;

    // A name keeps its letters; a text of no known form stays as it is.
    EXPECT_EQ(TranslateFault("no stage named 'Q1 x'"), "kein Level namens „Q1 x“");
    EXPECT_EQ(TranslateFault("Permission denied"), "Permission denied");
}

TEST_F(FaultTextTest, TheProofCountsItsMovesInTheLanguagesPluralForms) {
    StageProofResult proof;
    proof.kind = StageProofResult::Kind::Clearable;
    proof.seconds = 1.25;
    proof.clear = {stages::Move::Right};
    EXPECT_EQ(ProofText(proof).substr(0, ProofText(proof).find('\n')), "Lösbar in 1 Zug (1.2 s im besten Fall).");
    proof.clear = {stages::Move::Right, stages::Move::Up, stages::Move::Left};
    EXPECT_EQ(ProofText(proof).substr(0, ProofText(proof).find('\n')), "Lösbar in 3 Zügen (1.2 s im besten Fall).");
    proof.kind = StageProofResult::Kind::Refused;
    proof.fault = "the stage has no floor";
    EXPECT_EQ(ProofText(proof), "Noch nicht spielbar: das Level hat keinen Boden.");
}

}  // namespace
}  // namespace quorvale
