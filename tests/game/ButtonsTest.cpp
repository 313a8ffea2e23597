/*
 * Presses the buttons and keys of the game's screens and checks what each press leaves behind: the
 * logged events, the stored stage, the panel shown and the scene loaded. A test opens a board
 * under a stage number, either in play or still on the title, often plays it to its end, then
 * finds a button by its panel and name and clicks it. A click that restarts or leaves a stage acts
 * in two steps: stored values and events change at once, while the new scene is there only after
 * the next frame. That is why checks of stored values may follow the click directly, but checks of
 * the game come after a step.
 */
#include "game/ScreensFixture.h"
#include "core/Stage.h"
#include "platform/native/HeadlessNativeServices.h"
#include "platform/runtime/Engine.h"
#include "platform/ui/UiSystem.h"
#include "progress/UserData.h"
#include "puzzle/GameController.h"
#include "screens/InfoPage.h"
#include "screens/Buttons.h"
#include "screens/DailyStageButton.h"
#include "support/StageSketch.h"
#include "services/Config.h"
#include "services/SocialController.h"

#include <gmock/gmock.h>

namespace quorvale::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;

// The event carries the stage stored at the moment of the click, not the one just played. Clearing
// stage 7 has already moved the stored stage to 8, so its retry logs RETRY_STAGE_8; losing leaves
// 7 stored and logs RETRY_STAGE_7.
struct RetryCase {
    const char* name;
    bool cleared;
    const char* event;
    // The stored stage right after the click, before the reload: 7 in both cases, so after a clear
    // the retry has to take it back from 8.
    int currentAfter;
};

class Retry : public ScreensTest, public ::testing::WithParamInterface<RetryCase> {};

TEST_P(Retry, LogsTheStoredStageAndPlaysTheStageAgainAfterTheReload) {
    const RetryCase& c = GetParam();
    Open(c.cleared ? kClearBoard : kLoseBoard, 7, true);
    Finish();
    // The same button name is looked up in whichever panel the result opened, so the search starts
    // from that panel.
    SceneObject& panel = *(c.cleared ? Ui().Clear : Ui().Over).front();
    ASSERT_TRUE(panel.ActiveSelf());
    EXPECT_TRUE(ButtonOn(panel, "RetryButton").Click());
    EXPECT_THAT(Events(), Contains(c.event));
    EXPECT_EQ(UserData::GetCurrentStage(), c.currentAfter);
    EXPECT_EQ(UserData::GetStageStatus(7), 2);
    // Kept only to compare addresses after the step; the object it points to belongs to the scene
    // that is about to be replaced.
    GameController* before = &h.Game();
    h.Step();
    EXPECT_NE(&h.Game(), before) << "the scene was reloaded";
    EXPECT_EQ(h.Game().CurrentStage, 7);
}

INSTANTIATE_TEST_SUITE_P(Panels, Retry,
                         ::testing::Values(RetryCase{"Clear", true, "RETRY_STAGE_8", 7},
                                           RetryCase{"GameOver", false, "RETRY_STAGE_7", 7}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(ScreensTest, RetryAfterClearingTheLastStagePlaysTheLastStageAgain) {
    // The current stage cannot move past the last stage, so it is the stage just cleared.
    Open(kClearBoard, UserData::MAX_STAGE, true);
    Finish();
    ASSERT_EQ(UserData::GetCurrentStage(), UserData::MAX_STAGE);
    // Elsewhere a retry after a clear goes one stage back, as from 8 to 7. Here the clear moved
    // nothing forward, so the same step back would wrongly end on MAX_STAGE - 1.
    ButtonOn(*Ui().Clear.front(), "RetryButton").Click();
    EXPECT_EQ(UserData::GetCurrentStage(), UserData::MAX_STAGE);
}

TEST_F(ScreensTest, ResetRunsOnceOnThePressStoppingTweensAndRestartsTheStage) {
    Open(kClearBoard, 12, true);
    // A tween that does nothing but last five seconds. No time passes before the count is read, so
    // a count of zero can only mean that the press stopped it.
    h.GetEngine().Tweens().TweenFloat(this, [] { return 0.0f; }, [](float) {}, 1.0f, 5.0f);
    Button& reset = ButtonOn(*Ui().Game.front(), "ResetGameButton");
    reset.Press();
    EXPECT_EQ(h.GetEngine().Tweens().ActiveCount(), 0u) << "stopped, not finished";
    EXPECT_TRUE(h.Sounds().empty()) << "a press has no click feedback";
    // The click completes the press above. The work was done on the press, so exactly one event
    // and one interstitial request must exist after both.
    reset.Click();
    EXPECT_THAT(Events(), ElementsAre("RESET_STAGE_12"));
    EXPECT_EQ(AdsController::Instance()->InterstitialRequests().size(), 1u);
    h.Step();
    EXPECT_EQ(h.Game().CurrentStage, 12);
    EXPECT_FALSE(Ui().Title.front()->ActiveSelf()) << "straight back into play";
}

TEST_F(ScreensTest, HomeLeadsToTheTitleAfterTheReload) {
    Open(kClearBoard, 3, true);
    ButtonOn(*Ui().Game.front(), "HomeButton").Click();
    // The click only sets this flag; the title itself is checked after the step has brought in the
    // new scene.
    EXPECT_TRUE(UserData::ShowTitle);
    h.Step();
    EXPECT_TRUE(Ui().Title.front()->ActiveSelf());
    // A second of frames shows that the game stays unstarted behind the title and does not begin
    // by itself.
    h.RunSeconds(1.0f);
    EXPECT_FALSE(h.Game().IsStarted());
}

// After a guest stage: Next always leads to the stage grid, back on the shipped stages (a guest
// stage has no next one; it replayed before); Home from the daily stage chosen on the grid goes
// back to the grid too, and from a guest given on the command line to the title, the guest kept.
struct GuestEndCase {
    const char* name;
    // True picks the stage with the daily button on the grid; false sets the guest directly before
    // the scene is opened.
    bool fromGrid;
    const char* button;
    UiController::Strip shown;
    // Whether the game still plays the guest stage once the screen after the click has settled.
    bool guestKept;
};

class GuestEnd : public ScreensTest, public ::testing::WithParamInterface<GuestEndCase> {
protected:
    // These settings are static and outlast the test. The maker also holds references to locals of
    // the test body, which are gone by now, so it must not stay in place for a later test.
    void TearDown() override {
        GameController::SetGuestStage(nullptr);
        GameController::SetGuestDay("");
        DailyStageButton::SetMaker(nullptr);
    }
};

TEST_P(GuestEnd, NextOrHomeLeadsWhereTheGuestStageCameFrom) {
    const GuestEndCase& c = GetParam();
    std::string error;
    const auto guest = std::make_shared<const StageDataObject>(*StageDataObject::Decode(SketchStage(kClearBoard), error));
    std::vector<std::string> daysMade;
    // Returns the same guest for any day and notes the day asked for, so the test can tell that
    // the maker ran once and that the game holds that very day.
    DailyStageButton::SetMaker([&](const std::string& day, std::string&) {
        daysMade.push_back(day);
        return guest;
    });
    if (c.fromGrid) {
        Open(kClearBoard, 3, false);
        ButtonOn(*Ui().Level.front(), "DailyStageButton").Click();
        h.Step();
        ASSERT_EQ(daysMade.size(), 1u);
        EXPECT_EQ(GameController::GuestDay(), daysMade[0]);
        h.RunSeconds(1.5f);
    } else {
        // Set before opening, so that the scene already finds the guest when it loads.
        GameController::SetGuestStage(guest);
        Open(kClearBoard, 3, true);
    }
    // Compares pointers: the game must hold this very object, not an equal stage made another way.
    ASSERT_EQ(GameController::CurrentGuestStage(), guest);
    Finish();
    ASSERT_EQ(h.Game().State(), GameController::StageState::Cleared);
    ButtonOn(*Ui().Clear.front(), c.button).Click();
    h.Step();
    h.RunSeconds(0.5f);
    EXPECT_EQ(Ui().StripShown(), c.shown);
    EXPECT_FALSE(h.Game().IsStarted());
    EXPECT_EQ(GameController::PlaysGuestStage(), c.guestKept);
    // Clearing a guest stage does not advance the stored stage: it stays 3, where an ordinary
    // clear would have made it 4.
    EXPECT_EQ(UserData::GetCurrentStage(), 3);
}

INSTANTIATE_TEST_SUITE_P(
    Guests, GuestEnd,
    ::testing::Values(GuestEndCase{"DailyFromGridNext", true, "NextButton", UiController::Strip::Level, false},
                      GuestEndCase{"DailyFromGridHome", true, "HomeButton", UiController::Strip::Level, false},
                      GuestEndCase{"GivenNext", false, "NextButton", UiController::Strip::Level, false},
                      GuestEndCase{"GivenHome", false, "HomeButton", UiController::Strip::Title, true}),
    [](const ::testing::TestParamInfo<GuestEndCase>& caseInfo) { return std::string(caseInfo.param.name); });

TEST_F(ScreensTest, ADisabledButtonIsSilentAndInert) {
    Open(kClearBoard, 3, true);
    Finish();
    SceneObject* nextObject = Find(*Ui().Clear.front(), "NextButton");
    nextObject->GetComponent<NextButton>()->DisableButton();
    // Serves as a marker: if the disabled button did any of its work that stops tweens, the count
    // at the end would no longer be one.
    h.GetEngine().Tweens().TweenFloat(this, [] { return 0.0f; }, [](float) {}, 1.0f, 5.0f);
    GameController* before = &h.Game();
    // Counted after the stage has ended, so that sounds from play and from the clear do not
    // matter.
    const std::size_t sounds = h.Sounds().size();
    EXPECT_FALSE(nextObject->GetComponent<Button>()->Click());
    // Calls the handler directly, past the Button that refused the click, because the handler has
    // to refuse on its own as well.
    nextObject->GetComponent<NextButton>()->Click();
    h.Step();
    EXPECT_EQ(&h.Game(), before);
    EXPECT_EQ(h.Sounds().size(), sounds);
    EXPECT_EQ(h.GetEngine().Tweens().ActiveCount(), 1u);
}

TEST_F(ScreensTest, NextPlaysTheFollowingStageAndPlayStartsInPlace) {
    Open(kClearBoard, 5, false);
    Open(kClearBoard, 4, false);
    GameController* titleGame = &h.Game();
    ButtonOn(*Ui().Title.front(), "PlayButton").Click();
    // Play starts the game already loaded behind the title, so the object stays the same, unlike
    // Next, which needs a step to bring in its stage.
    EXPECT_EQ(&h.Game(), titleGame);
    EXPECT_TRUE(h.Game().IsStarted());
    h.RunSeconds(0.8f);
    Finish();
    ButtonOn(*Ui().Clear.front(), "NextButton").Click();
    EXPECT_THAT(h.Sounds(), Contains("PlayButton"));
    h.Step();
    EXPECT_EQ(h.Game().CurrentStage, 5);
}

TEST_F(ScreensTest, TheTitleButtonsOpenTheirPagesAndTheStanding) {
    Open(kClearBoard, 2, false);
    UserData::SetStageIsClear(1);
    UserData::SetStageRate(1, 3);
    UserData::SetStageIsClear(2);
    UserData::SetStageRate(2, 2);
    SceneObject& title = *Ui().Title.front();
    // All four are clicked before anything is checked, so the exact lists below also prove that
    // the other buttons opened no store page and logged no event.
    for (const char* name : {"RateButton", "InfoButton", "PrivacyButton", "RankingButton"}) ButtonOn(title, name).Click();
    // Rate opens the store page; Info and Privacy open pages of the game itself.
    EXPECT_THAT(h.Native().OpenedPages(), ElementsAre(OpenedPage{OpenedPage::Kind::Store, Config::Package}));
    for (const InfoPage::Kind kind : {InfoPage::Kind::About, InfoPage::Kind::Privacy}) {
        ASSERT_NE(InfoPage::Find(kind), nullptr);
        EXPECT_TRUE(InfoPage::Find(kind)->IsOpen());
    }
    SocialController* social = SocialController::Instance();
    ASSERT_NE(social, nullptr);
    EXPECT_TRUE(social->IsLeaderboardShowing());
    EXPECT_THAT(social->LeaderboardLines(), ::testing::Contains("Stages cleared: 2 / " + std::to_string(STAGE_COUNT) + " \u00b7 Stars: 5"))
        << "an unplayed stage's rate of 1 is not counted";
    EXPECT_THAT(Events(), ElementsAre("Title_Ranking"));
    ASSERT_NE(social->LeaderboardCloseButton(), nullptr);
    EXPECT_TRUE(social->LeaderboardCloseButton()->Click());
    h.Step();
    EXPECT_FALSE(social->IsLeaderboardShowing());
}

TEST_F(ScreensTest, SettingsAndBackSlideTheStrip) {
    Open(kClearBoard, 2, false);
    ButtonOn(*Ui().Title.front(), "SettingButton").Click();
    h.RunSeconds(0.3f);
    // The panel on screen sits at x 0. The comparison is exact, so the slide must have ended
    // within the 0.3 seconds and landed precisely there.
    EXPECT_EQ(Ui().Setting.front()->GetTransform().LocalPosition().x, 0.0f);
    ButtonOn(*Ui().Setting.front(), "TitleBackButton").Click();
    h.RunSeconds(0.3f);
    EXPECT_EQ(Ui().Title.front()->GetTransform().LocalPosition().x, 0.0f);
    ButtonOn(*Ui().Title.front(), "LevelButton").Click();
    h.RunSeconds(0.3f);
    EXPECT_EQ(Ui().Level.front()->GetTransform().LocalPosition().x, 0.0f);
}

// The names of the objects Tab visits, from the focused one (the panel's main button) or the first
// press until the focus comes round again.
std::vector<std::string> TabRound(GameHarness& h) {
    std::vector<std::string> visited;
    h.Step();
    if (const Button* focused = UiSystem::Current()->Router().Focused()) visited.push_back(focused->Object().name);
    // The limit ends the loop if the focus never returns to the first button; the longest round
    // expected here has nine.
    for (int i = 0; i < 20; ++i) {
        h.Key(KeyCode::Tab);
        Button* focused = UiSystem::Current()->Router().Focused();
        if (!focused) break;
        // The round closes on the first name seen again, which is not added a second time.
        if (!visited.empty() && visited.front() == focused->Object().name) break;
        visited.push_back(focused->Object().name);
    }
    return visited;
}

TEST_F(ScreensTest, TabVisitsTheButtonsOnScreenOnly) {
    Open(kClearBoard, 2, false);
    EXPECT_THAT(TabRound(h), ElementsAre("PlayButton", "LevelButton", "SettingButton", "RateButton", "RankingButton",
                                         "PrivacyButton", "InfoButton", "HelpButton", "EditorButton"))
        << "the settings beside the title are off the canvas";
    ButtonOn(*Ui().Title.front(), "SettingButton").Click();
    // The slide has to finish first, since which buttons Tab visits depends on what lies on the
    // canvas.
    h.RunSeconds(0.3f);
    EXPECT_THAT(TabRound(h), ElementsAre("SoundButton", "MusicButton", "VibrateButton", "TitleBackButton"));
    // Arrows walk the settings too, and Return presses the focused switch.
    UiSystem::Current()->Router().Focus(&ButtonOn(*Ui().Setting.front(), "SoundButton"));
    h.Key(KeyCode::Down);
    EXPECT_EQ(UiSystem::Current()->Router().Focused()->Object().name, "MusicButton");
    h.Key(KeyCode::Return);
    EXPECT_EQ(UserData::GetMusic(), 1);
}

TEST_F(ScreensTest, DuringPlayTheArrowsMoveThePieceNotTheFocus) {
    Open(kClearBoard, 2, true);
    // Focus is placed on a button beforehand, so that an arrow key wrongly taken by the canvas
    // would show as a changed focus.
    UiSystem::Current()->Router().Focus(&ButtonOn(*Ui().Game.front(), "HomeButton"));
    EXPECT_TRUE(h.Key('R').has_value());
    EXPECT_EQ(UiSystem::Current()->Router().Focused()->Object().name, "HomeButton");
}

struct KeyCase {
    const char* name;
    KeyCode key;
    // The button of the clear panel focused before the key, if any.
    const char* focused;
    int stageAfter;
    // The complete list in order, so a key that pressed a second button would show up as an extra
    // or different event.
    std::vector<std::string> events;
};

class ResultKeys : public ScreensTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(ResultKeys, AKeyPressesOneButtonOnce) {
    const KeyCase& c = GetParam();
    Open(kClearBoard, 7, true);
    Finish();
    // Without a name the focus stays wherever the clear panel put it.
    if (c.focused) UiSystem::Current()->Router().Focus(&ButtonOn(*Ui().Clear.front(), c.focused));
    h.Key(c.key);
    h.Step();
    EXPECT_EQ(h.Game().CurrentStage, c.stageAfter);
    EXPECT_EQ(Events(), c.events);
}

// Clearing stage 7 stores 8, which explains the numbers: Next and Home both load stage 8 and log
// nothing of their own, while a retry logs RETRY_STAGE_8 and loads 7 again.
INSTANTIATE_TEST_SUITE_P(
    Clear, ResultKeys,
    ::testing::Values(KeyCase{"EnterGoesNext", KeyCode::Return, nullptr, 8, {"CLEAR_STAGE_7"}},
                      KeyCase{"RRetries", KeyCode::R, nullptr, 7, {"CLEAR_STAGE_7", "RETRY_STAGE_8"}},
                      // The canvas takes Return for the focused button; it is not also "next".
                      KeyCase{"EnterOnFocusedRetry", KeyCode::Return, "RetryButton", 7, {"CLEAR_STAGE_7", "RETRY_STAGE_8"}},
                      KeyCase{"SpaceOnFocusedHome", KeyCode::Space, "HomeButton", 8, {"CLEAR_STAGE_7"}}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace quorvale::test
