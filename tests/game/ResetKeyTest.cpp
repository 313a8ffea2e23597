// R (a gamepad's Start) in play presses the in-play Reset button: one reset, back into the stage.
#include "game/ScreensFixture.h"
#include "puzzle/GameController.h"

#include <gmock/gmock.h>

namespace quorvale::test {
namespace {

using ::testing::ElementsAre;

TEST_F(ScreensTest, RInPlayResetsTheStageOnce) {
    Open(kClearBoard, 12, true);
    GameController* before = &h.Game();
    h.Key(KeyCode::R);
    h.Step();
    EXPECT_THAT(Events(), ElementsAre("RESET_STAGE_12"));
    EXPECT_NE(&h.Game(), before) << "the scene was reloaded";
    EXPECT_EQ(h.Game().CurrentStage, 12);
    EXPECT_FALSE(Ui().Title.front()->ActiveSelf()) << "straight back into play";
}

}  // namespace
}  // namespace quorvale::test
