// The input chain in the real game scene: every overlay owns the input, the shortcuts wait for
// their panels, Escape is back one level, and the stage clock runs only while the player can move.
#include "game/ScreensFixture.h"
#include "platform/ui/Overlay.h"
#include "platform/ui/UiSystem.h"
#include "platform/window/AlertDialog.h"
#include "progress/UserData.h"
#include "puzzle/GameController.h"
#include "screens/Help.h"
#include "platform/assets/AssetLoader.h"
#include "platform/native/HeadlessNativeServices.h"
#include "screens/LevelController.h"
#include "screens/LevelItemButton.h"
#include "screens/LoadingController.h"
#include "screens/PauseMenu.h"
#include "screens/PlayStatus.h"
#include "services/HouseAdNetwork.h"
#include "services/SocialController.h"
#include "support/StageSketch.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>

namespace quorvale::test {
namespace {

// The game scene on a screen of one unit per canvas unit, with ways to click and press.
class InputChain : public ScreensTest {
protected:
    // Can be called again within one test to begin afresh. Controllers and buttons taken before a
    // call belong to the earlier scene, so callers fetch them anew afterwards.
    void Start(const std::vector<std::string>& rows = kClearBoard, int stage = 2, bool play = true) {
        UserData::ShowTitle = !play;
        Open(rows, stage, play);
        h.GetInput().SetScreenSize(750, 1334);
        h.RunSeconds(1.5f);  // the board rises and play opens
    }
    void Queue(InputEvent::Kind kind, glm::vec2 at) {
        InputEvent event;
        event.kind = kind;
        event.position = at;
        h.GetInput().Queue(event);
    }
    // A press and release of the pointer on a canvas point, a frame apart.
    void Click(glm::vec2 at) {
        // The move comes first so the pointer is already on the point when the press arrives.
        // Press and release are stepped apart, so handlers on the press and on the click each get
        // their own frame.
        Queue(InputEvent::Kind::PointerMove, at);
        Queue(InputEvent::Kind::PointerDown, at);
        h.Step();
        Queue(InputEvent::Kind::PointerUp, at);
        h.Step();
    }
    // Reads the centre at the time of the call. A test that clicks the same spot twice while a
    // panel slides must save the point first and use the other overload.
    void Click(const Button& button) { Click(button.CanvasCentre()); }
    SceneObject& Hud() { return *Ui().Game.front(); }
    PlayStatus& Status() { return *FindAnyObjectOfType<PlayStatus>(); }
    std::vector<std::string> Overlays() { return UiSystem::Current()->OverlayNames(); }
    // False when nothing has the focus. Only the object's name is compared, and names such as
    // HelpButton and LevelButton occur on several panels, so the caller must know which panel is
    // up.
    bool Focused(const std::string& name) {
        const Button* focused = UiSystem::Current()->Router().Focused();
        return focused && focused->Object().name == name;
    }
};

// Opens one overlay over a stage in play.
struct OverlayCase {
    const char* name;
    std::function<void(InputChain&, GameHarness&)> open;
};

// One way a player's input could reach what is beneath.
struct InputCase {
    const char* name;
    std::function<void(InputChain&, GameHarness&)> send;
};

// Makes the fixture's protected Click public, so that the lambdas in the table below can call it.
// They receive an InputChain& and cast it down, which holds because the test passes itself and is
// built on this class.
class InputChainTable : public InputChain {
public:
    using InputChain::Click;
};

// Runs 6 overlays against 8 inputs, 48 pairs, each on a newly started stage. After every input the
// stage must be the same one, still playing, with the piece, the clock and the HUD's buttons
// untouched.
TEST_F(InputChainTable, NothingBeneathAnOverlayActsOnAnyInput) {
    const OverlayCase overlays[] = {
        {"help", [](InputChain&, GameHarness& g) { g.Key(KeyCode::F1); }},
        {"stage-jump", [](InputChain&, GameHarness& g) { g.Key(KeyCode::F9); }},
        {"pause", [](InputChain&, GameHarness& g) { g.Key(KeyCode::Escape); }},
        {"leaderboard", [](InputChain&, GameHarness& g) {
             SocialController::Instance()->ShowLeaderboard();
             g.Step();
         }},
        {"interstitial", [](InputChain&, GameHarness& g) {
             g.GetEngine().GetSystem<HouseAdNetwork>()->OpenFullScreen({true, "", 0, nullptr}, false, {}, {});
             g.Step();
         }},
        {"dialog", [](InputChain&, GameHarness& g) {
             g.GetEngine().GetSystem<AlertDialog>()->Present({"Exit", "Are you sure?", "Cancel", "Exit", "", {}});
             g.Step();
         }},
    };
    // The HUD's Reset acts on the press and sits outside every card: a click there is a click on
    // the backdrop; the canvas centre is on every card.
    const glm::vec2 reset{680.0f, 1160.0f};
    const InputCase inputs[] = {
        {"arrow key", [](InputChain&, GameHarness& g) { g.Key('R'); }},
        {"letter key", [](InputChain&, GameHarness& g) { g.Key(KeyCode::D); }},
        {"swipe", [](InputChain&, GameHarness& g) { g.Swipe('R'); }},
        {"touch on the backdrop", [reset](InputChain&, GameHarness& g) {
             g.GetInput().Queue(TouchAt(TouchPhase::Began, reset));
             g.Step();
             g.GetInput().Queue(TouchAt(TouchPhase::Ended, reset));
             g.Step();
         }},
        {"click on the backdrop", [reset](InputChain& t, GameHarness&) { static_cast<InputChainTable&>(t).Click(reset); }},
        {"click on the card", [](InputChain& t, GameHarness&) { static_cast<InputChainTable&>(t).Click({375.0f, 667.0f}); }},
        {"tab round and shift+tab", [](InputChain&, GameHarness& g) {
             // Twelve steps forward and twelve back give the focus many chances to leave the
             // overlay; where it ends up is checked after the input.
             for (int i = 0; i < 12; ++i) g.Key(KeyCode::Tab);
             for (int i = 0; i < 12; ++i) g.Key(KeyCode::BackTab);
         }},
        {"hint and reset keys", [](InputChain&, GameHarness& g) {
             g.Key(KeyCode::H);
             g.Key(KeyCode::R);
         }},
    };
    for (const OverlayCase& overlay : overlays) {
        for (const InputCase& input : inputs) {
            SCOPED_TRACE(std::string(overlay.name) + " / " + input.name);
            Start();
            // Needed in every case, not just the dialog's: the clean-up at the end of the loop
            // fetches this system and uses it without a null check.
            if (!h.GetEngine().GetSystem<AlertDialog>()) h.GetEngine().AddSystem<AlertDialog>(h.GetEngine());
            int beneath = 0;
            for (const char* name : {"HomeButton", "ResetGameButton", "HelpButton", "HintButton"}) {
                Button& button = ButtonOn(Hud(), name);
                // Clicks and presses share one counter, because a button that acts on the press
                // would not show up in a count of clicks alone.
                button.OnClick([&beneath] { ++beneath; });
                button.OnPress([&beneath] { ++beneath; });
            }
            // The controller's address stands for the loaded scene: a reload makes another
            // controller, so a changed address means that the stage was left or restarted.
            GameController* game = &h.Game();
            const glm::vec3 piece = h.PiecePosition();
            overlay.open(*this, h);
            // Read after the overlay is open, since opening it can take a frame in which the clock
            // still runs. From here on the time must stay exactly equal.
            const float clock = game->Timer();
            input.send(*this, h);
            EXPECT_EQ(beneath, 0) << "a button beneath acted";
            // Has to be an ASSERT: after a reload the old pointer would dangle, and the checks
            // below read through it.
            ASSERT_EQ(&h.Game(), game) << "the stage was reloaded";
            EXPECT_EQ(h.PiecePosition(), piece) << "the piece moved";
            EXPECT_EQ(game->State(), GameController::StageState::Playing);
            EXPECT_EQ(game->Timer(), clock) << "the clock ran under the overlay";
            const Button* focused = UiSystem::Current()->Router().Focused();
            // Having no focus at all is fine. Otherwise the focused button must not be a direct
            // child of the HUD.
            if (focused) {
                EXPECT_FALSE(focused->Object().GetTransform().Parent() &&
                             &focused->Object().GetTransform().Parent()->Object() == &Hud())
                    << "the focus reached the HUD: " << focused->Object().name;
            }
            // Close whatever is still up before the next case.
            if (auto* dialog = h.GetEngine().GetSystem<AlertDialog>(); dialog->IsShowing()) h.Key(KeyCode::Escape);
            if (auto* ads = h.GetEngine().GetSystem<HouseAdNetwork>(); ads->IsFullScreenShowing()) ads->CloseFullScreen();
            SocialController::Instance()->HideLeaderboard();
            h.Step();
        }
    }
}

TEST_F(InputChain, TheStateDumpNamesTheOpenOverlaysInOrder) {
    Start();
    h.Key(KeyCode::Escape);
    h.Step();
    EXPECT_EQ(Overlays(), (std::vector<std::string>{"pause"}));
    EXPECT_TRUE(Focused("ResumeButton")) << "the pause opens with the focus on Resume";
    Click(ButtonOn(*Status().Pause->Panel, "HelpButton"));
    // The list runs from the lowest overlay to the top one, so the page opened last stands at the
    // end.
    EXPECT_EQ(Overlays(), (std::vector<std::string>{"pause", "help"})) << "help opens over the pause";
    h.Key(KeyCode::Escape);
    h.Step();
    EXPECT_EQ(Overlays(), (std::vector<std::string>{"pause"})) << "Escape closes the top overlay only";
    EXPECT_TRUE(Focused("HelpButton")) << "the focus goes back to the button that opened the help page";
    h.Key(KeyCode::Escape);
    EXPECT_TRUE(Overlays().empty());
    // The first key after the pause already gets a move result, so the Escape that closed the
    // pause left nothing holding the input.
    EXPECT_EQ(h.Key('R'), MoveResult::Slide) << "play goes on after the pause";
}

// Shortcuts act only while their panel is on screen and settled.
TEST_F(InputChain, EarlyKeysAfterAClearOrALossDoNothingUntilThePanelShows) {
    struct Case {
        const char* name;
        std::vector<std::string> board;
        KeyCode key;
        GameController::StageState state;
    };
    const Case cases[] = {
        {"Return after a clear", kClearBoard, KeyCode::Return, GameController::StageState::Cleared},
        {"R after a clear", kClearBoard, KeyCode::R, GameController::StageState::Cleared},
        {"Return after a loss", kLoseBoard, KeyCode::Return, GameController::StageState::Lost},
        {"R after a loss", kLoseBoard, KeyCode::R, GameController::StageState::Lost},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start(c.board);
        GameController* game = &h.Game();
        h.Swipe('R');
        // Stops at the first frame with the expected state, at most 60 frames on, so that the key
        // below arrives before the result panel has had time to show.
        for (int i = 0; i < 60 && game->State() != c.state; ++i) h.Step();
        ASSERT_EQ(game->State(), c.state);
        h.Key(c.key);
        h.RunSeconds(0.1f);
        EXPECT_EQ(&h.Game(), game) << "the key went on before the result panel showed";
        h.RunSeconds(1.0f);
        // Shows that the wait alone did not change the scene, so the change expected below can
        // only come from the second press.
        ASSERT_EQ(&h.Game(), game);
        h.Key(c.key);
        h.RunSeconds(0.1f);
        // Either key loads a scene after either result, which shows as a new controller.
        EXPECT_NE(&h.Game(), game) << "once the panel shows, the key works";
    }
}

TEST_F(InputChain, ADoubleClickOnTheStripSlidesItOnce) {
    Start(kClearBoard, 2, false);
    Button& stages = ButtonOn(*Ui().Title.front(), "LevelButton");
    // Saved before the first click, because the button moves away with the strip and its centre
    // would then be somewhere else.
    const glm::vec2 at = stages.CanvasCentre();
    Click(at);
    Click(at);  // the second press lands while the strip slides
    h.RunSeconds(0.6f);
    // The grid at 0 and the title at -750 mean that the strip came to rest exactly one canvas
    // width along, not two.
    EXPECT_EQ(Ui().Level.front()->GetTransform().LocalPosition().x, 0.0f);
    EXPECT_EQ(Ui().Title.front()->GetTransform().LocalPosition().x, -750.0f);
    // Two quick Returns on the focused Stages button do the same.
    h.Key(KeyCode::Escape);
    // Gives the slide back time to end; the Returns below need a strip at rest and the focus on
    // the button again.
    h.RunSeconds(0.6f);
    ASSERT_EQ(Ui().Title.front()->GetTransform().LocalPosition().x, 0.0f);
    EXPECT_TRUE(Focused("LevelButton")) << "the focus came back to Stages";
    h.Key(KeyCode::Return);
    h.Key(KeyCode::Return);
    h.RunSeconds(0.6f);
    EXPECT_EQ(Ui().Title.front()->GetTransform().LocalPosition().x, -750.0f);
}

// Traces the end of the title's tab order, where Help and Editor come last and Play first: Play,
// back to Editor, back to Help, forward to Editor.
TEST_F(InputChain, ShiftTabGoesBackFromTheMainButton) {
    Start(kClearBoard, 2, false);
    ASSERT_TRUE(Focused("PlayButton")) << "the title opens with the focus on Play";
    h.Key(KeyCode::BackTab);
    EXPECT_TRUE(Focused("EditorButton")) << "back from the first button is the last";
    h.Key(KeyCode::BackTab);
    EXPECT_TRUE(Focused("HelpButton"));
    h.Key(KeyCode::Tab);
    EXPECT_TRUE(Focused("EditorButton"));
}

TEST_F(InputChain, ADoubleClickOnStagesAfterALossPressesNothingElse) {
    Start(kLoseBoard);
    Finish();
    GameController* game = &h.Game();
    // One fixed point for both clicks: once the panel moves, a different button may lie under it,
    // and that one must not take the second click.
    const glm::vec2 stages = ButtonOn(*Ui().Over.front(), "LevelButton").CanvasCentre();
    Click(stages);
    Click(stages);
    h.RunSeconds(0.6f);
    EXPECT_EQ(&h.Game(), game) << "the second click pressed Retry";
    EXPECT_EQ(Ui().Level.front()->GetTransform().LocalPosition().x, 0.0f) << "the grid slid in once";
}

TEST_F(InputChain, EscapeIsBackOneLevelOnEveryScreen) {
    // Title: the exit question, once; Escape then dismisses it.
    Start(kClearBoard, 2, false);
    h.Key(KeyCode::Escape);
    // This count is checked again further down. It must stay at 1 through all the title's panels,
    // as one more question would make it 2.
    ASSERT_EQ(h.Native().Alerts().size(), 1u);
    EXPECT_EQ(h.Native().Alerts().back().title, "Exit");

    // The grid and the settings go back to the title.
    for (const char* opener : {"LevelButton", "SettingButton"}) {
        SCOPED_TRACE(opener);
        Click(ButtonOn(*Ui().Title.front(), opener));
        h.RunSeconds(0.4f);
        // Makes sure the title has really left before Escape is pressed; on the title itself the
        // key would ask the exit question instead of going back.
        ASSERT_NE(Ui().Title.front()->GetTransform().LocalPosition().x, 0.0f);
        h.Key(KeyCode::Escape);
        h.RunSeconds(0.4f);
        EXPECT_EQ(Ui().Title.front()->GetTransform().LocalPosition().x, 0.0f);
        EXPECT_TRUE(Focused(opener)) << "the focus goes back to the button that opened the panel";
    }
    EXPECT_EQ(h.Native().Alerts().size(), 1u) << "Escape on a panel asks nothing";

    // The stage-jump panel and the help page close.
    for (KeyCode opener : {KeyCode::F9, KeyCode::F1}) {
        h.Key(opener);
        // Exactly one overlay must be up, otherwise a key that opened nothing would let the empty
        // check after Escape pass.
        ASSERT_EQ(Overlays().size(), 1u);
        h.Key(KeyCode::Escape);
        EXPECT_TRUE(Overlays().empty());
    }
    EXPECT_EQ(h.Native().Alerts().size(), 1u);

    // In play: the pause; on the result: home.
    Start();
    h.Key(KeyCode::Escape);
    EXPECT_TRUE(Status().Pause->IsOpen());
    h.Key(KeyCode::Escape);
    EXPECT_FALSE(Status().Pause->IsOpen());
    GameController* game = &h.Game();
    Finish();
    h.Key(KeyCode::Escape);
    h.Step();
    EXPECT_NE(&h.Game(), game) << "Escape on the clear panel goes home";
    // Either sign will do: the flag that asks for the title, or the title panel already active.
    EXPECT_TRUE(UserData::ShowTitle || Ui().Title.front()->ActiveSelf());
}

// Each case covers the stage, lets 10 s pass and uncovers it again. The last case opens no
// overlay, as an inactive window must stop the clock as well.
TEST_F(InputChain, TheClockWaitsWhileThePlayerCannotMove) {
    struct Case {
        const char* name;
        std::function<void(GameHarness&)> cover, uncover;
    };
    const Case cases[] = {
        {"pause", [](GameHarness& g) { g.Key(KeyCode::Escape); }, [](GameHarness& g) { g.Key(KeyCode::Escape); }},
        {"help", [](GameHarness& g) { g.Key(KeyCode::F1); }, [](GameHarness& g) { g.Key(KeyCode::F1); }},
        {"stage jump", [](GameHarness& g) { g.Key(KeyCode::F9); }, [](GameHarness& g) { g.Key(KeyCode::F9); }},
        {"leaderboard", [](GameHarness&) { SocialController::Instance()->ShowLeaderboard(); },
         [](GameHarness&) { SocialController::Instance()->HideLeaderboard(); }},
        {"interstitial",
         [](GameHarness& g) { g.GetEngine().GetSystem<HouseAdNetwork>()->OpenFullScreen({true, "", 0, nullptr}, false, {}, {}); },
         [](GameHarness& g) { g.GetEngine().GetSystem<HouseAdNetwork>()->CloseFullScreen(); }},
        {"window in the background", [](GameHarness& g) { g.GetInput().SetWindowActive(false); },
         [](GameHarness& g) { g.GetInput().SetWindowActive(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No case moves the piece, so the coin stays where it is and the stage cannot end during
        // the long wait.
        Start({"#######", "#S...C#", "#######"});
        h.RunSeconds(1.0f);
        const float before = h.Game().Timer();
        EXPECT_GT(before, 0.9f) << "the clock runs in play";
        c.cover(h);
        // One frame lets the cover take effect before the reference time is read; after that no
        // drift at all is allowed.
        h.Step();
        const float covered = h.Game().Timer();
        h.RunSeconds(10.0f);
        EXPECT_EQ(h.Game().Timer(), covered) << "the clock ran while covered";
        c.uncover(h);
        h.Step();
        h.RunSeconds(1.0f);
        // The tolerance takes in the single step before the timed second. With 2.0 on the clock
        // when covered, anything from 2.9 to 3.1 passes.
        EXPECT_NEAR(h.Game().Timer(), covered + 1.0f, 0.1f) << "the clock runs again";
    }
}

TEST_F(InputChain, ARunningClockAsksForAFrameAtEachTenthItShows) {
    Start({"#######", "#S...C#", "#######"});
    h.RunSeconds(2.0f);
    // A tenth of a second, with a little room for rounding.
    EXPECT_LE(h.GetEngine().SecondsUntilDue(), 0.101) << "the idle loop must show the clock's next tenth";
    h.Key(KeyCode::Escape);
    h.RunSeconds(2.0f);
    EXPECT_GT(h.GetEngine().SecondsUntilDue(), 0.5) << "a paused clock asks for nothing";
}

// The shown time is rounded to the nearest tenth, so it changes halfway between tenths. 0.0 turns
// to 0.1 at 0.05; at 0.05 the next change is at 0.15, a full tenth away; 3.31 shows 3.3 until
// 3.35, which leaves 0.04.
TEST(ClockText, TheNextChangeOfTheShownTenth) {
    EXPECT_NEAR(PlayStatus::SecondsToNextTenth(0.0), 0.05, 1e-9);
    EXPECT_NEAR(PlayStatus::SecondsToNextTenth(0.05), 0.1, 1e-9) << "just past a change, the next is a tenth away";
    EXPECT_NEAR(PlayStatus::SecondsToNextTenth(3.31), 0.04, 1e-9);
}

// Picks stage 1 on the grid, presses keys while the loading panel is up, and checks that the panel
// keeps its minimum time and that the chosen stage then plays.
TEST_F(InputChain, TheLoadingScreenCannotBeCutShort) {
    struct Case {
        const char* name;
        std::vector<KeyCode> keys;
    };
    const Case cases[] = {
        {"F9 then Return", {KeyCode::F9, KeyCode::Return}},
        {"Return then R", {KeyCode::Return, KeyCode::R}},
        {"Escape", {KeyCode::Escape}},
        {"F1 then Escape", {KeyCode::F1, KeyCode::Escape}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start(kClearBoard, 2, false);
        // Start wrote only stage 2, so the stage chosen below needs its own file. The temporary
        // stream closes at the end of this statement, so the file is complete before the click.
        std::ofstream(AssetLoader::Root() / "Data" / "Stage_1.json") << SketchStage(kClearBoard);
        // Set before the grid is opened, so that the button of stage 1 can be clicked.
        UserData::SetStageIsClear(1);
        Click(ButtonOn(*Ui().Title.front(), "LevelButton"));
        h.RunSeconds(0.4f);
        LevelController& levels = *LevelController::Instance();
        // The page counts from zero, so entry 0 is stage 1. The wait above lets the grid settle
        // first, as the click goes to where the button is now.
        Click(*levels.PageA[0]->GetButton());
        ASSERT_TRUE(levels.LoadingUI->ActiveSelf());
        GameController* game = &h.Game();
        // Taken after the click's own frames, so the measured wait can come out slightly short;
        // the 0.05 s allowed below covers that.
        const float chosen = h.Now();
        // The keys go in one after the other while the old scene is still there. The loop below
        // then waits for the new controller and gives up 5 s after the choice rather than hang.
        for (KeyCode key : c.keys) h.Key(key);
        while (&h.Game() == game && h.Now() - chosen < 5.0f) h.Step();
        EXPECT_GE(h.Now() - chosen, LoadingController::MINIMUM_TIME - 0.05f) << "the load was cut short";
        EXPECT_TRUE(h.Game().IsStarted()) << "the chosen stage plays";
        // Only the last request is read, as it tells whether the rectangle was left on or off.
        EXPECT_FALSE(AdsController::Instance()->RectangleRequests().back()) << "the rectangle went with the panel";
        EXPECT_TRUE(h.Native().Alerts().empty()) << "no exit question under the loading screen";
    }
}

TEST_F(InputChain, AClearedStageIsNeverDrawnLockedOnTheGrid) {
    // Stage 5 is marked locked first and cleared after that, both before the scene loads. The grid
    // has to go by the clear.
    UserData::SetStageStatus(5, static_cast<int>(StageStatus::Locked));
    UserData::SetStageIsClear(5);
    Start(kClearBoard, 2, false);
    Click(ButtonOn(*Ui().Title.front(), "LevelButton"));
    h.RunSeconds(0.4f);
    // Entry 4 is stage 5, counting from zero.
    LevelItemButton& five = *LevelController::Instance()->PageA[4];
    EXPECT_NE(five.GetSprite()->spriteName, "level_item_0") << "stage 5 was cleared";
    // The look alone is not enough: the button must also take clicks, so that the stage can be
    // played again.
    EXPECT_TRUE(five.GetButton()->IsEnabled());
}

}  // namespace
}  // namespace quorvale::test
