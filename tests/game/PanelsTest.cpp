/*
 * Checks which panels are active and where they stand as UiController switches between the title,
 * settings, stage list and game-over views. The panels sit side by side 750 units apart, and a
 * switch moves them by one such step over a short time. For that reason the tests run 0.3 seconds
 * after a call before they read positions.
 */
#include "game/GameHarness.h"
#include "progress/UserData.h"
#include "puzzle/GameController.h"
#include "screens/UiController.h"

#include <gtest/gtest.h>

namespace quorvale::test {
namespace {

const std::vector<std::string> kBoard = {"#####", "#SC.#", "#####"};

// Reads the first object of the group only, so the group must not be empty.
float X(const std::vector<SceneObject*>& group) { return group.front()->GetTransform().LocalPosition().x; }

TEST(Panels, TheFirstLoadShowsTheTitleAndLaterLoadsPlayAtOnce) {
    GameHarness h;
    h.Load(kBoard, 2, false);
    UiController& ui = *UiController::Instance();
    EXPECT_TRUE(ui.Title.front()->ActiveSelf());
    EXPECT_TRUE(ui.Level.front()->ActiveSelf());
    EXPECT_TRUE(ui.Setting.front()->ActiveSelf());
    EXPECT_FALSE(UserData::ShowTitle);
    h.RunSeconds(1.0f);
    EXPECT_FALSE(h.Game().IsPlaying()) << "play waits for the play button";

    // The first load cleared UserData::ShowTitle, and that flag outlives the scene. The reload
    // therefore skips the title and starts play.
    h.Reload();
    UiController& again = *UiController::Instance();
    EXPECT_FALSE(again.Title.front()->ActiveSelf());
    EXPECT_TRUE(again.Game.front()->ActiveSelf()) << "StartGame showed the in-play panel";
    h.RunSeconds(0.8f);
    EXPECT_TRUE(h.Game().IsPlaying());
}

TEST(Panels, TheStripSlidesBetweenSettingsTitleAndStages) {
    GameHarness h;
    h.Load(kBoard, 2, false);
    UiController& ui = *UiController::Instance();
    ui.ShowSettingUI();
    h.RunSeconds(0.3f);
    EXPECT_EQ(X(ui.Title), 750.0f);
    EXPECT_EQ(X(ui.Setting), 0.0f);
    ui.ShowTitleUI();
    h.RunSeconds(0.3f);
    EXPECT_EQ(X(ui.Title), 0.0f);
    EXPECT_EQ(X(ui.Setting), -750.0f);
    EXPECT_EQ(X(ui.Level), 750.0f);
    ui.ShowLevelUI();
    h.RunSeconds(0.3f);
    // Slides are relative and add up. The title goes from 0 to -750 and then to -1500, and the
    // stage list from 750 to 0 and then to -750.
    ui.ShowLevelUI();
    h.RunSeconds(0.3f);
    EXPECT_EQ(X(ui.Title), -1500.0f);
    EXPECT_EQ(X(ui.Level), -750.0f);
}

TEST(Panels, AfterAGameOverTheStagesSlideInBesideTheGameOverPanel) {
    GameHarness h;
    h.Load(kBoard, 2, false);
    UiController& ui = *UiController::Instance();
    // Put at an arbitrary place first, so that finding 750 afterwards proves ShowGameOverUI sets
    // the position outright. No frame runs in between, so it is not a slide either.
    ui.Level.front()->GetTransform().SetLocalPositionX(-300.0f);
    ui.ShowGameOverUI();
    EXPECT_EQ(X(ui.Level), 750.0f);
    EXPECT_TRUE(ui.Over.front()->ActiveSelf());
    ui.ShowLevelUI();
    h.RunSeconds(0.3f);
    EXPECT_EQ(X(ui.Level), 0.0f);
    EXPECT_EQ(X(ui.Over), -750.0f);
    ui.ShowSettingUI();
    h.RunSeconds(0.3f);
    // The title was still at 0, since the stage list had moved with the game-over panel and not
    // with the title. Both the title and the list now shift right by 750.
    EXPECT_EQ(X(ui.Title), 750.0f) << "the settings slide works the same in game-over mode";
    EXPECT_EQ(X(ui.Level), 750.0f);
}

}  // namespace
}  // namespace quorvale::test
