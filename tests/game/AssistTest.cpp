// The hint, the dead-end note and the best time, played through the real game scene: the model
// the hints come from must read the live board as the game holds it.
#include "game/GameHarness.h"
#include "core/Stage.h"
#include "platform/prefs/MemoryPreferenceStore.h"
#include "progress/StageRecords.h"
#include "progress/UserData.h"
#include "puzzle/BoardState.h"
#include "puzzle/GameController.h"
#include "puzzle/model/StageSolver.h"
#include "platform/render/Label.h"
#include "screens/BestTimeLabel.h"
#include "screens/HintController.h"
#include "puzzle/model/StageChecker.h"
#include "stagemodel/StageGenerator.h"
#include "stagemodel/StageSet.h"
#include "support/StageSketch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <map>
#include <thread>
#include <random>
#include <sstream>

namespace quorvale::test {
namespace {

constexpr int kStages = STAGE_COUNT;
constexpr float kAssistFrame = 1.0f / 60.0f;

std::string ShippedText(int n) {
    std::ifstream in(stages::StageFile(QUORVALE_STAGE_ASSETS, n));
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

char Letter(Direction d) {
    switch (d) {
        case Direction::Right: return 'R';
        case Direction::Left: return 'L';
        case Direction::Up: return 'U';
        case Direction::Down: return 'D';
    }
    return 'R';
}

SceneObject* Named(GameHarness& h, const std::string& name) {
    for (const auto& object : h.GetEngine().ActiveScene().Objects())
        if (!object->IsDestroyed() && object->name == name) return object.get();
    return nullptr;
}

HintController& Hints(GameHarness& h) {
    auto* hints = h.GetEngine().FindAnyObjectOfType<HintController>();
    EXPECT_NE(hints, nullptr);
    return *hints;
}

// Runs frames until the model has answered for the settled board; the game seconds it took.
float AwaitAnswer(GameHarness& h, float limit = 2.0f) {
    HintController& hints = Hints(h);
    float waited = 0.0f;
    while (!hints.Answer() && waited < limit) {
        h.Step();
        waited += kAssistFrame;
    }
    return waited;
}

// Runs until the piece takes moves again or the stage is decided (a won piece keeps moving).
bool Settle(GameHarness& h) {
    for (int frame = 0; frame < 600; ++frame) {
        if (h.Game().State() != GameController::StageState::Playing) return true;
        if (!h.Piece().IsMoving() && !h.Piece().IsMovingRock()) return true;
        h.Step();
    }
    return false;
}

// Presses H and plays the arrow's move, until the stage is decided or `maxMoves` are made.
void FollowHints(GameHarness& h, int maxMoves, const std::string& where) {
    for (int move = 0; move < maxMoves && h.Game().State() == GameController::StageState::Playing; ++move) {
        ASSERT_TRUE(Settle(h)) << where;
        if (h.Game().State() != GameController::StageState::Playing) break;
        AwaitAnswer(h);
        h.Key(KeyCode::H);
        h.Step();
        HintController& hints = Hints(h);
        ASSERT_FALSE(hints.ShowsWarning()) << where << ": a dead-end note on a board the hint clears";
        ASSERT_TRUE(hints.ArrowShown()) << where << ", move " << move;
        h.Key(Letter(*hints.ArrowShown()));
    }
    Settle(h);
    h.RunSeconds(0.2f);
    EXPECT_EQ(h.Game().State(), GameController::StageState::Cleared) << where;
}

TEST(Assist, HintsClearEveryShippedStageFromItsStartAndPartWay) {
    for (int n = 1; n <= kStages; ++n) {
        const std::string text = ShippedText(n);
        std::string error;
        const auto data = StageDataObject::Decode(text, error);
        ASSERT_TRUE(data) << error;
        const auto model = stages::StageModel::Build(*data, error);
        ASSERT_TRUE(model) << error;
        const auto solution = stages::Solve(*model).shortest.moves;
        // From the start, and every seventh stage also after half of its shortest clear.
        std::vector<std::size_t> parts{0};
        if (n % 7 == 0) parts.push_back(solution.size() / 2);
        for (std::size_t played : parts) {
            const std::string where = "stage " + std::to_string(n) + " after " + std::to_string(played) + " moves";
            GameHarness h;
            h.LoadText(text, n);
            for (std::size_t k = 0; k < played; ++k) {
                ASSERT_TRUE(Settle(h));
                h.Key(Letter(solution[k]));
            }
            FollowHints(h, 2 * static_cast<int>(solution.size()) + 2, where);
            EXPECT_TRUE(StageRecords::WasHinted(n)) << where;
        }
    }
}

TEST(Assist, TheArrowWaitsForTheKeyAndGoesWithTheMove) {
    GameHarness h;
    h.Load({"#####", "#S.C#", "#####"});
    AwaitAnswer(h);
    h.Step();
    EXPECT_FALSE(Hints(h).ArrowShown()) << "no arrow before a hint is asked for";
    h.Key(KeyCode::H);
    h.Step();
    ASSERT_EQ(Hints(h).ArrowShown(), Direction::Right);
    h.Key('R');
    h.Step();
    EXPECT_FALSE(Hints(h).ArrowShown()) << "the arrow goes as the piece moves";
    ASSERT_NE(Named(h, "HintArrow"), nullptr);
    EXPECT_FALSE(Named(h, "HintArrow")->ActiveInHierarchy());
    h.RunSeconds(1.5f);
    EXPECT_EQ(h.Game().State(), GameController::StageState::Cleared);
    EXPECT_TRUE(StageRecords::WasHinted(2));
}

TEST(Assist, AClearWithoutAHintIsNotMarked) {
    GameHarness h;
    h.Load({"#####", "#S.C#", "#####"});
    h.Key('R');
    h.RunSeconds(1.5f);
    ASSERT_EQ(h.Game().State(), GameController::StageState::Cleared);
    EXPECT_FALSE(StageRecords::WasHinted(2));
}

const std::vector<std::string> kStrandedCoin{"##########", "#C.S.....#", "######...#", "##########"};

// A board made unclearable shows the note within a second of settling, and only then.
void ExpectWarningWithinASecond(GameHarness& h, const std::string& where) {
    ASSERT_TRUE(h.RunUntilSettled()) << where;
    float waited = 0.0f;
    while (!Hints(h).ShowsWarning() && waited < 1.0f) {
        h.Step();
        waited += kAssistFrame;
    }
    EXPECT_TRUE(Hints(h).ShowsWarning()) << where << ": no note within a second";
    ASSERT_NE(Named(h, "DeadEnd"), nullptr);
    EXPECT_TRUE(Named(h, "DeadEnd")->ActiveInHierarchy()) << where;
}

TEST(Assist, HandMadeDeadEndsAreCalledWithinASecond) {
    GameHarness h;
    h.Load(kStrandedCoin);
    AwaitAnswer(h);
    h.Step();
    EXPECT_FALSE(Hints(h).ShowsWarning()) << "the start can be cleared";
    h.Key('R');
    ExpectWarningWithinASecond(h, "coin behind the fallen floor");
    // A hint on a dead end shows no arrow; the note stays.
    h.Key(KeyCode::H);
    h.Step();
    EXPECT_FALSE(Hints(h).ArrowShown());
    EXPECT_TRUE(Hints(h).ShowsWarning());
    // The piece moves on: the note goes while it slides and comes back on the new board.
    h.Key('D');
    h.Step();
    EXPECT_FALSE(Hints(h).ShowsWarning());
    ExpectWarningWithinASecond(h, "after a further move");
}

TEST(Assist, ALargeSearchAnswersFromItsThreadWhileFramesGoOn) {
    // An open floor with coins, and one coin walled off: every position is searched before the
    // answer, more than the frame's share, made small here.
    GameHarness h;
    h.Load({"##########", "#C......C#", "#........#", "#........#", "#...S....#", "#........#", "#C......##",
            "########C#", "##########"}, 2, false);
    ASSERT_NE(Named(h, "GamePanel"), nullptr);
    Named(h, "GamePanel")->GetComponent<HintController>()->FrameStates = 10;
    h.Game().StartGame();
    // The frame that asks gives no answer: the search has gone to its thread.
    for (int i = 0; i < 600 && !Hints(h).Searching() && !Hints(h).Answer(); ++i) h.Step();
    ASSERT_TRUE(Hints(h).Searching()) << "the search ran on the frame";
    EXPECT_FALSE(Hints(h).Answer());
    const auto start = std::chrono::steady_clock::now();
    while (!Hints(h).Answer() && std::chrono::steady_clock::now() - start < std::chrono::seconds(20)) {
        h.Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(Hints(h).Answer()) << "no answer from the search thread";
    EXPECT_FALSE(Hints(h).Searching());
    EXPECT_GT(Hints(h).Answer()->states, 10u);
    EXPECT_EQ(Hints(h).Answer()->verdict, stages::Verdict::DeadEnd);
    h.Step();
    EXPECT_TRUE(Hints(h).ShowsWarning());
}

TEST(Assist, AResetDuringALargeSearchStopsItInsteadOfWaiting) {
    // Eight portals among scattered coins and one coin walled off: the search visits a quarter of
    // a million positions before it can call the dead end, far longer than a frame. Reloading the
    // scene (what Reset, Retry and Home do) stops it instead of waiting for it.
    const std::vector<std::string> rows = {
        "###############", "#C.........##C#", "#..C..........#", "#.......C.C...#", "#b......C.6#..#",
        "#....CS.....C.#", "#....3........#", "#..h..........#", "#.............#", "#....#a.#....##",
        "#gC...d#...e.##", "#CC....##...#C#", "###############"};
    const std::map<int, int> links = {{1, 2}, {2, 1}, {3, 4}, {4, 3}, {5, 6}, {6, 5}, {7, 8}, {8, 7}};
    GameHarness h;
    h.LoadText(SketchStage(rows, links));
    h.Step();
    ASSERT_FALSE(Hints(h).Answer()) << "the search ended on its own before the reload";
    const auto start = std::chrono::steady_clock::now();
    h.Reload();
    const auto reload = std::chrono::steady_clock::now() - start;
    EXPECT_LT(reload, std::chrono::milliseconds(100)) << "the reload waited for the search";

    // The same search left alone runs far longer than that.
    std::string error;
    const auto data = StageDataObject::Decode(SketchStage(rows, links), error);
    const auto model = stages::StageModel::Build(*data, error);
    ASSERT_TRUE(model) << error;
    const auto searchStart = std::chrono::steady_clock::now();
    const stages::Hint full = stages::NextMove(*model, model->Initial());
    EXPECT_EQ(full.verdict, stages::Verdict::DeadEnd);
    EXPECT_GT(std::chrono::steady_clock::now() - searchStart, 3 * reload);
    // And told to stop, it stops at once.
    const std::atomic<bool> stop{true};
    EXPECT_EQ(stages::NextMove(*model, model->Initial(), 2'000'000, &stop).verdict, stages::Verdict::Unknown);
}

// Random play on generated boards: the note shows exactly when the model, played along with the
// same moves from the start, says the board is lost for good.
TEST(Assist, RandomPlayWarnsExactlyOnDeadEnds) {
    std::mt19937 random(3);
    int boards = 0, warnings = 0;
    for (std::uint32_t seed = 1; boards < 12 && seed < 200; ++seed) {
        stages::GeneratorControls c;
        c.width = 6;
        c.height = 8;
        c.coins = 4;
        c.rocks = static_cast<int>(seed % 2);
        c.portals = seed % 3 == 0 ? 2 : 0;
        c.candidates = 1;
        std::string error;
        const auto stage = stages::Generate(seed, c, error);
        if (!stage) continue;
        ++boards;
        const auto model = stages::StageModel::Build(stage->data, error);
        ASSERT_TRUE(model) << error;
        GameHarness h;
        h.LoadText(stage->data.Encode());
        stages::State state = model->Initial();
        for (int move = 0; move < 10; ++move) {
            const Direction d = stages::ALL_MOVES[random() % 4];
            const stages::MoveOutcome out = model->Apply(state, d);
            if (out.result == MoveResult::Blocked || out.result == MoveResult::None) continue;
            h.Key(Letter(d));
            if (out.outcome != stages::Outcome::Playing) break;
            state = out.next;
            const std::string where = "seed " + std::to_string(seed) + " move " + std::to_string(move);
            ASSERT_TRUE(h.RunUntilSettled()) << where;
            ASSERT_LT(AwaitAnswer(h), 1.0f) << where;
            h.Step();
            const bool dead = stages::NextMove(*model, state).verdict == stages::Verdict::DeadEnd;
            ASSERT_EQ(Hints(h).ShowsWarning(), dead) << where;
            if (dead) ++warnings;
        }
    }
    EXPECT_GT(boards, 6);
    EXPECT_GT(warnings, 0) << "random play met no dead end";
}

TEST(Assist, TheBestTimeIsKeptAndOnlyLoweredByAFasterClear) {
    {
        GameHarness h;
        h.Load({"#####", "#S.C#", "#####"});
        h.RunSeconds(0.5f);
        h.Key('R');
        h.RunSeconds(1.5f);
        ASSERT_EQ(h.Game().State(), GameController::StageState::Cleared);
        const int first = StageRecords::BestTimeMs(2);
        EXPECT_NEAR(first, h.Game().Timer() * 1000.0f, 1.0f);
        // A slower clear of the same stage leaves the best alone; a faster one lowers it.
        EXPECT_FALSE(StageRecords::RecordClearTime(2, h.Game().Timer() + 1.0f));
        EXPECT_EQ(StageRecords::BestTimeMs(2), first);
        EXPECT_TRUE(StageRecords::RecordClearTime(2, 0.25f));
        EXPECT_EQ(StageRecords::BestTimeMs(2), 250);
        // The result panel shows the best with the three-star limit.
        h.RunSeconds(1.5f);
        SceneObject* best = Named(h, "BestTime");
        ASSERT_NE(best, nullptr);
        const auto* label = best->GetComponent<BestTimeLabel>();
        ASSERT_TRUE(label && label->Text);
        EXPECT_EQ(label->Text->text,
                  "best " + StageRecords::FormatTime(first) + "  \u00B7  \u2605\u2605\u2605 \u2264 15 s");
    }
}

}  // namespace
}  // namespace quorvale::test
