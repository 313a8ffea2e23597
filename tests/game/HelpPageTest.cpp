// The help page: opened by F1 and by the help buttons of the title and of play, closed by Escape
// (without the title's exit question), by F1 again and by its Close button.
#include "game/ScreensFixture.h"
#include "platform/native/HeadlessNativeServices.h"
#include "screens/Help.h"

#include <gtest/gtest.h>

namespace quorvale::test {
namespace {

class HelpPageTest : public ScreensTest {
protected:
    SceneObject& Page() { return *HelpPage::Current()->Panel; }
    bool IsOpen() { return HelpPage::Current() && HelpPage::Current()->IsOpen(); }
};

TEST_F(HelpPageTest, F1OpensAndEscapeClosesWithoutTheExitQuestion) {
    Open(kClearBoard, 3, false);
    ASSERT_NE(HelpPage::Current(), nullptr);
    EXPECT_FALSE(IsOpen());
    h.Key(KeyCode::F1);
    EXPECT_TRUE(IsOpen());
    h.Key(KeyCode::Escape);
    EXPECT_FALSE(IsOpen());
    EXPECT_FALSE(h.Native().HasPendingAlert()) << "Escape went to the help page";
    // With the page closed, Escape on the title asks again as before.
    h.Key(KeyCode::Escape);
    EXPECT_TRUE(h.Native().HasPendingAlert());
}

TEST_F(HelpPageTest, F1AgainAndCloseShutIt) {
    Open(kClearBoard, 3, false);
    h.Key(KeyCode::F1);
    h.Key(KeyCode::F1);
    EXPECT_FALSE(IsOpen());
    h.Key(KeyCode::F1);
    EXPECT_TRUE(ButtonOn(Page(), "CloseButton").Click());
    EXPECT_FALSE(IsOpen());
}

TEST_F(HelpPageTest, TheTitleAndThePlayPanelHaveAHelpButton) {
    Open(kClearBoard, 3, false);
    EXPECT_TRUE(ButtonOn(*Ui().Title.front(), "HelpButton").Click());
    EXPECT_TRUE(IsOpen());
    h.Key(KeyCode::Escape);

    Open(kClearBoard, 4, true);
    EXPECT_TRUE(ButtonOn(*Ui().Game.front(), "HelpButton").Click());
    EXPECT_TRUE(IsOpen());
}

}  // namespace
}  // namespace quorvale::test
