// The stage selection and its loading panel in the real game scene, worked through the canvas
// input as a player would.
#include "game/GameHarness.h"
#include "core/Stage.h"
#include "platform/assets/AssetLoader.h"
#include "platform/render/Label.h"
#include "platform/ui/Button.h"
#include "platform/ui/ProgressBar.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/UiSystem.h"
#include "progress/UserData.h"
#include "puzzle/GameController.h"
#include "screens/LevelController.h"
#include "screens/LevelItemButton.h"
#include "screens/LoadingController.h"
#include "screens/SceneNavigator.h"
#include "screens/StageNumberController.h"
#include "screens/UiController.h"
#include "services/AdsController.h"
#include "support/StageSketch.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace quorvale::test {
namespace {

// Serves both as the scene first loaded and as the stage files written later. The tests here do
// not move the piece, so a small valid board is enough.
const std::vector<std::string> kTinyBoard = {"#####", "#SC.#", "#####"};

// The harness with the canvas at one screen unit per canvas unit, on the title of the game scene.
struct StageSelect : ::testing::Test {
    // The framework builds a new fixture for each test, but a test that calls Open several times
    // reloads this same harness.
    GameHarness h;

    // Loads the scene without starting play, with `currentStage` as the current stage. ShowTitle
    // is set before the load so that the scene comes up on its title. Progress that the tiles
    // should show has to be stored before this call. The last step runs a frame at the new screen
    // size before a test works out where to click.
    void Open(int currentStage) {
        UserData::ShowTitle = true;
        h.Load(kTinyBoard, currentStage, false);
        h.GetInput().SetScreenSize(750, 1334);
        h.Step();
    }
    // Looked up on each call and dereferenced unchecked, so it needs a loaded scene. A reference
    // kept from it belongs to that scene and must not be used after a swap.
    LevelController& Levels() { return *LevelController::Instance(); }
    UiController& Ui() { return *UiController::Instance(); }
    // Slides the stage selection onto the screen.
    void ShowStages() {
        // The 0.3 s let the panel finish sliding; clicks aim at a button's present centre, so the
        // tests wait until it rests.
        Ui().ShowLevelUI();
        h.RunSeconds(0.3f);
    }
    // Plays a click through the input queue: the pointer moves to the spot and presses in one
    // frame, then releases in the next. Two frames therefore pass, and whatever the click started
    // may already be under way when this returns.
    void Click(glm::vec2 at) {
        InputEvent move;
        move.kind = InputEvent::Kind::PointerMove;
        move.position = at;
        InputEvent down = move, up = move;
        down.kind = InputEvent::Kind::PointerDown;
        up.kind = InputEvent::Kind::PointerUp;
        h.GetInput().Queue(move);
        h.GetInput().Queue(down);
        h.Step();
        h.GetInput().Queue(up);
        h.Step();
    }
    // Takes the result of Named directly, so a missing object becomes a test failure. The
    // assertion leaves this helper but not the calling test.
    void Click(const SceneObject* object) {
        ASSERT_NE(object, nullptr);
        Click(*object);
    }
    // Does not ask whether the button is enabled. The locked stage test relies on this to send a
    // real click to a disabled tile.
    void Click(const SceneObject& object) {
        const Button* button = object.GetComponent<Button>();
        ASSERT_NE(button, nullptr) << object.name;
        // A canvas position can serve as a screen position because Open makes the two scales
        // equal.
        Click(button->CanvasCentre());
    }
    // Writes a stage file, so a chosen stage has a board to load.
    static void WriteStage(int stage) {
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement and can be loaded right after.
        std::ofstream(AssetLoader::Root() / "Data" / ("Stage_" + std::to_string(stage) + ".json")) << SketchStage(kTinyBoard);
    }
    SceneObject* LoadingPanel() { return Levels().LoadingUI; }
    // Searches depth first, starting with `root` itself, and returns the first match or null.
    static SceneObject* Named(SceneObject& root, const std::string& name) {
        if (root.name == name) return &root;
        for (Transform* child : root.GetTransform().Children())
            if (SceneObject* found = Named(child->Object(), name)) return found;
        return nullptr;
    }
    // Local position within the parent: 0 is the place in view, and 450 to either side is where a
    // page waits.
    float X(const SceneObject* tab) const { return tab->GetTransform().LocalPosition().x; }
};

// Stages each slot of a page holder shows; 0 for a hidden slot.
std::vector<int> Shown(const std::vector<LevelItemButton*>& page) {
    // Keeps a place for hidden slots, so the result can be compared position by position; stages
    // count from 1, which leaves 0 free to mean hidden.
    std::vector<int> stages;
    for (const LevelItemButton* button : page) stages.push_back(button->Object().ActiveSelf() ? button->Level() : 0);
    return stages;
}

// The last page's first stage, and the stages a page starting at `first` shows (0 for an empty place).
constexpr int kLastPage = (STAGE_COUNT + 8) / 9;
// Adding 8 before dividing by 9 rounds up. With 82 stages, for example, (82 + 8) / 9 gives page
// 10, whose first stage is 9 * 9 + 1 = 82.
constexpr int kLastPageFirst = (kLastPage - 1) * 9 + 1;
// Starting beyond the last stage gives nine zeros, which is what the waiting holder shows when the
// last page is open.
std::vector<int> PageFrom(int first) {
    std::vector<int> stages;
    for (int n = first; n < first + 9; ++n) stages.push_back(n <= STAGE_COUNT ? n : 0);
    return stages;
}

// The current stage, the page it should open on, the stages in the two holders, and whether the
// left and right arrows are visible. The second holder is expected to hold the page after the open
// one.
struct StartCase {
    int current;
    int page;
    std::vector<int> pageA, pageB;
    bool left, right;
};

// The cases sit on the page edges: 9 is the last stage of page 1 and 10 the first of page 2.
// kLastPageFirst - 2 falls on the last page but one, where both arrows still show.
TEST_F(StageSelect, TheGridOpensOnThePageOfTheCurrentStage) {
    const StartCase cases[] = {
        {1, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {10, 11, 12, 13, 14, 15, 16, 17, 18}, false, true},
        {9, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {10, 11, 12, 13, 14, 15, 16, 17, 18}, false, true},
        {10, 2, {10, 11, 12, 13, 14, 15, 16, 17, 18}, {19, 20, 21, 22, 23, 24, 25, 26, 27}, true, true},
        {kLastPageFirst - 2, kLastPage - 1, PageFrom(kLastPageFirst - 9), PageFrom(kLastPageFirst), true, true},
        {STAGE_COUNT, kLastPage, PageFrom(kLastPageFirst), PageFrom(kLastPageFirst + 9), true, false},
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE("current stage " + std::to_string(c.current));
        Open(c.current);
        LevelController& levels = Levels();
        EXPECT_EQ(levels.Page(), c.page);
        // Written as a number, so it has to follow the stage count: nine stages to a page make ten
        // pages for 82 to 90 stages.
        EXPECT_EQ(levels.MaxPage(), 10);
        EXPECT_EQ(Shown(levels.PageA), c.pageA);
        // Shown reads each slot's own active flag, so it reports this page's stages even though
        // the holder itself is put away.
        EXPECT_EQ(Shown(levels.PageB), c.pageB);
        EXPECT_EQ(levels.ButtonLeft->ActiveSelf(), c.left);
        EXPECT_EQ(levels.ButtonRight->ActiveSelf(), c.right);
        EXPECT_EQ(X(levels.TabA), 0.0f);
        EXPECT_FALSE(levels.TabB->ActiveSelf()) << "the waiting holder is put away";
    }
}

TEST_F(StageSelect, EachTileShowsItsStatusAndOnlyClearedStagesShowStars) {
    // Stage 1 cleared with 3 stars, 2 cleared with 1, 3 open but not cleared, 4 current, 5 locked.
    for (int stage : {1, 2, 3}) UserData::SetStageStatus(stage, 1);
    UserData::SetStageIsClear(1);
    UserData::SetStageRate(1, 3);
    UserData::SetStageIsClear(2);
    UserData::SetStageRate(2, 1);
    Open(4);
    struct Tile {
        int stage;
        std::string look;
        bool enabled;
        std::string stars;  // empty: no badge
    };
    const Tile tiles[] = {
        {1, "level_item_1", true, "level_rate_3"}, {2, "level_item_1", true, "level_rate_1"},
        {3, "level_item_1", true, ""},             {4, "level_item_2", true, ""},
        {5, "level_item_0", false, ""},
    };
    for (const Tile& t : tiles) {
        SCOPED_TRACE("stage " + std::to_string(t.stage));
        // Stage 4 is on page 1, so PageA holds stages 1 to 9 and the index is the stage less one.
        const LevelItemButton& item = *Levels().PageA[t.stage - 1];
        const Button& button = *item.GetButton();
        EXPECT_EQ(item.GetSprite()->spriteName, t.look);
        // The button's state sprites must match the tile's status; otherwise hovering over or
        // disabling a tile would make it look like another kind.
        EXPECT_EQ(button.sprites.normal, t.look);
        EXPECT_EQ(button.sprites.hover, t.look);
        EXPECT_EQ(button.sprites.disabled, t.look);
        EXPECT_EQ(button.IsEnabled(), t.enabled);
        EXPECT_EQ(item.LevelLabel()->text, std::to_string(t.stage));
        EXPECT_EQ(item.Rate->Object().ActiveSelf(), !t.stars.empty());
        if (!t.stars.empty()) {
            EXPECT_EQ(item.Rate->spriteName, t.stars);
        }
    }
}

// Two holders serve all pages: the incoming page is filled into the holder that is out of view,
// and both slide by 450 units. Page 1 is on TabA, page 2 on TabB, page 3 on TabA again. A press
// during the slide has to be dropped, as both holders are in use.
TEST_F(StageSelect, PagesTakeTurnsOnTheTwoHoldersAndAPressDuringASlideIsIgnored) {
    Open(1);
    ShowStages();
    LevelController& levels = Levels();
    Click(*levels.ButtonRight);
    EXPECT_EQ(levels.Page(), 2);
    EXPECT_TRUE(levels.IsMoving());
    EXPECT_TRUE(levels.TabB->ActiveSelf());
    // The click took two frames, so the holder has already left 450; hence a range and not an
    // exact position.
    EXPECT_GT(X(levels.TabB), 300.0f) << "page 2 comes in on TabB from the right";
    EXPECT_LT(X(levels.TabB), 450.0f);
    EXPECT_EQ(Shown(levels.PageB).front(), 10);
    EXPECT_TRUE(levels.ButtonLeft->ActiveSelf()) << "the arrows change at once";

    Click(*levels.ButtonRight);
    EXPECT_EQ(levels.Page(), 2) << "a press while the page slides does nothing";
    h.RunSeconds(0.3f);
    EXPECT_FALSE(levels.IsMoving());
    EXPECT_EQ(X(levels.TabB), 0.0f);
    EXPECT_EQ(X(levels.TabA), -450.0f);
    EXPECT_FALSE(levels.TabA->ActiveSelf());

    // Called directly instead of clicked, so no frame runs before the next check and the exact
    // starting place can be seen.
    levels.MoveRight();
    EXPECT_EQ(X(levels.TabA), 450.0f) << "page 3 goes on TabA, placed at +450 before it slides";
    EXPECT_EQ(Shown(levels.PageA).front(), 19);
    h.RunSeconds(0.3f);
    EXPECT_EQ(X(levels.TabA), 0.0f);
    EXPECT_EQ(X(levels.TabB), -450.0f);

    // Going back brings the earlier page in from -450 and sends the outgoing one to +450, the
    // reverse of MoveRight.
    levels.MoveLeft();
    EXPECT_EQ(levels.Page(), 2);
    EXPECT_EQ(X(levels.TabB), -450.0f) << "the previous page comes in from the left";
    EXPECT_EQ(Shown(levels.PageB).front(), 10);
    h.RunSeconds(0.3f);
    EXPECT_EQ(X(levels.TabB), 0.0f);
    EXPECT_EQ(X(levels.TabA), 450.0f);
}

// Opens on the last page but one, which puts that page on TabA, so one press brings the last page
// in on TabB.
TEST_F(StageSelect, TheLastPageHoldsTheLastStagesAndHidesTheRightArrow) {
    Open(kLastPageFirst - 9);
    ShowStages();
    LevelController& levels = Levels();
    Click(*levels.ButtonRight);
    h.RunSeconds(0.3f);
    EXPECT_EQ(levels.Page(), kLastPage);
    EXPECT_EQ(Shown(levels.PageB), PageFrom(kLastPageFirst));
    EXPECT_FALSE(levels.ButtonRight->ActiveSelf());
    EXPECT_TRUE(levels.ButtonLeft->ActiveSelf());
}

TEST_F(StageSelect, ALockedStageDoesNothingWhenClicked) {
    Open(1);
    ShowStages();
    // Counted after the selection has slid in, so sounds made on the way there do not matter.
    const std::size_t sounds = h.Sounds().size();
    Click(Levels().PageA[1]->Object());  // stage 2, locked
    EXPECT_EQ(UserData::GetCurrentStage(), 1);
    EXPECT_EQ(UserData::GetStageStatus(2), 0);
    EXPECT_FALSE(LoadingPanel()->ActiveSelf());
    EXPECT_EQ(h.Sounds().size(), sounds) << "a disabled button is silent";
}

TEST_F(StageSelect, StageNumberDigitsLightTheirPlaces) {
    struct Case {
        int stage;
        int first, second;
    };
    // Stage 5 lights a leading 0, and 47 splits into 4 and 7. The last stage is split by / 10 and
    // % 10, which fits two places only while the count stays below 100.
    for (const Case c : {Case{5, 0, 5}, Case{47, 4, 7}, Case{STAGE_COUNT, STAGE_COUNT / 10, STAGE_COUNT % 10}, Case{10, 1, 0}}) {
        SCOPED_TRACE(c.stage);
        Open(c.stage);
        auto* number = FindAnyObjectOfType<StageNumberController>();
        ASSERT_NE(number, nullptr);
        EXPECT_TRUE(number->Digit2->ActiveSelf());
        EXPECT_FALSE(number->Digit3->ActiveSelf());
        // Goes through all ten digits of both places, which also proves that the nine others are
        // off.
        for (int digit = 0; digit < 10; ++digit) {
            EXPECT_EQ(number->D1[digit]->ActiveSelf(), digit == c.first) << digit;
            EXPECT_EQ(number->D2[digit]->ActiveSelf(), digit == c.second) << digit;
        }
    }
}

// Needs no scene, as PercentText is static. 0.123456789 becomes 12.34568%, rounded to seven
// digits, while whole percentages carry no decimals.
TEST(LoadingText, ThePercentageIsTheShortestFormWithSevenDigitsAtMost) {
    const std::pair<float, const char*> cases[] = {
        {0.0f, "0%"}, {0.5f, "50%"}, {0.9f, "90%"}, {1.0f, "100%"}, {0.123f, "12.3%"}, {0.123456789f, "12.34568%"},
    };
    for (const auto& [progress, text] : cases) EXPECT_EQ(LoadingController::PercentText(progress), text) << progress;
}

TEST_F(StageSelect, ChoosingAStageShowsTheLoadingPanelForThreeSecondsThenPlaysIt) {
    UserData::SetStageStatus(1, 1);
    UserData::SetStageIsClear(1);
    Open(2);
    WriteStage(1);
    ShowStages();
    // Kept to notice the swap: the address is compared but not dereferenced once the scene may
    // have been replaced.
    const GameController* before = GameController::Instance();
    const std::string sceneBefore = SceneNavigator::Instance()->CurrentScene();
    Click(Levels().PageA[0]->Object());  // stage 1, cleared: played again
    const float chosenAt = h.Now();
    // Choosing stage 1 gives it status 2, the current one, and sets stage 2 back to 1, merely
    // open.
    EXPECT_EQ(UserData::GetCurrentStage(), 1);
    EXPECT_EQ(UserData::GetStageStatus(1), 2);
    EXPECT_EQ(UserData::GetStageStatus(2), 1) << "one stage is current";
    ASSERT_TRUE(LoadingPanel()->ActiveSelf());
    EXPECT_EQ(AdsController::Instance()->RectangleRequests(), std::vector<bool>{true});
    EXPECT_FALSE(Levels().PageA[1]->GetButton()->IsEnabled()) << "nothing else can be chosen meanwhile";

    auto* loading = LoadingPanel()->GetComponent<LoadingController>();
    // After one second the bar stands at 0.9 and the old controller is still in place: the rest is
    // held back until the minimum time is over.
    h.RunSeconds(1.0f);
    EXPECT_EQ(GameController::Instance(), before) << "the built scene waits";
    EXPECT_FLOAT_EQ(loading->LoadingBar->value, 0.9f);
    EXPECT_EQ(loading->LoadingLabel->text, "90%");

    // Run frame by frame to the swap.
    float swappedAt = 0.0f;
    // The frame limit keeps a swap that fails to come from hanging the test; the assertion after
    // the loop then reports it.
    for (int frame = 0; frame < 400 && GameController::Instance() == before; ++frame) {
        h.Step();
        swappedAt = h.Now();
    }
    ASSERT_NE(GameController::Instance(), before);
    // The 0.001 s allow for rounding in the summed clock, and the 0.1 s above leave room for a few
    // frames.
    EXPECT_GE(swappedAt - chosenAt, LoadingController::MINIMUM_TIME - 0.001f);
    EXPECT_LT(swappedAt - chosenAt, LoadingController::MINIMUM_TIME + 0.1f);
    const auto& rectangle = AdsController::Instance()->RectangleRequests();
    ASSERT_GE(rectangle.size(), 2u);
    EXPECT_FALSE(rectangle.back()) << "the rectangle goes with the loading panel";
    EXPECT_EQ(SceneNavigator::Instance()->CurrentScene(), sceneBefore) << "the background load is not the navigator's";

    // Fetched anew, because this is the controller of the scene that was swapped in. It has
    // started even though Open had asked for the title.
    GameController& game = *GameController::Instance();
    EXPECT_EQ(game.CurrentStage, 1);
    EXPECT_TRUE(game.IsStarted()) << "a chosen stage starts at once";
    EXPECT_FALSE(UiController::Instance()->Level.front()->ActiveSelf());
}

// The two panels sit one canvas width apart, 750 units. Opening the grid moves the title to -750
// and the grid to 0; going back returns the grid to +750.
TEST_F(StageSelect, TheTitleButtonOpensTheGridAndTheBackButtonReturns) {
    Open(1);
    UiController& ui = Ui();
    Click(Named(*ui.Title.front(), "LevelButton"));
    h.RunSeconds(0.3f);
    EXPECT_EQ(ui.Level.front()->GetTransform().LocalPosition().x, 0.0f);
    EXPECT_EQ(ui.Title.front()->GetTransform().LocalPosition().x, -750.0f);
    EXPECT_FALSE(Input::ArrowsClaimed()) << "arrow keys move the focus across the grid";

    Click(Named(*ui.Level.front(), "TitleBackButton"));
    h.RunSeconds(0.3f);
    EXPECT_EQ(ui.Level.front()->GetTransform().LocalPosition().x, 750.0f);
    EXPECT_EQ(ui.Title.front()->GetTransform().LocalPosition().x, 0.0f);
}

// Arrows and Return have meanings in the game as well as in the grid, so the test checks that they
// act on the focused tile alone. Stage 2 is current and has a file, as Return goes on to load it.
TEST_F(StageSelect, TheKeyboardChoosesAStageWithoutStartingTheBoardBelow) {
    UserData::SetStageStatus(1, 1);
    UserData::SetStageIsClear(1);
    Open(2);
    WriteStage(2);
    ShowStages();
    ASSERT_EQ(UiSystem::Current()->Router().Focused(), Levels().PageA[1]->GetButton())
        << "the grid opens with the focus on the current stage";
    h.Key(KeyCode::Left);
    // Stops the test on a mismatch, since the keys that follow make sense only from this tile.
    ASSERT_EQ(UiSystem::Current()->Router().Focused(), Levels().PageA[0]->GetButton());
    h.Key(KeyCode::Right);
    EXPECT_EQ(UiSystem::Current()->Router().Focused(), Levels().PageA[1]->GetButton());
    h.Key(KeyCode::Return);
    EXPECT_EQ(UserData::GetCurrentStage(), 2);
    EXPECT_TRUE(LoadingPanel()->ActiveSelf());
    EXPECT_FALSE(h.Game().IsStarted()) << "Return pressed the tile, not the title's play key";
}

}  // namespace
}  // namespace quorvale::test
