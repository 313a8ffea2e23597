/*
 * Checks how the desktop services pass requests on: alerts to a presenter, pages to an opener,
 * quitting and rumble to callbacks. The fixture replaces each of these with a recorder, so no
 * dialog, browser or exit happens during a test. Exit handlers given to the launcher are kept,
 * which lets a test play the end of an opener process with a status of its choice and watch which
 * notices follow.
 */
#include "platform/native/DesktopNativeServices.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace quorvale {
namespace {

// Keeps each request whole, with its onAnswer handler, so a test can answer the alert later.
struct RecordingPresenter : AlertPresenter {
    void Present(AlertRequest request) override { requests.push_back(std::move(request)); }
    std::vector<AlertRequest> requests;
};

// The native member comes last because it is built from the presenter and from lambdas that write
// to the members above it; it is also destroyed first, before anything it refers to.
struct DesktopNativeServicesTest : ::testing::Test {
    RecordingPresenter presenter;
    std::vector<std::vector<std::string>> launched;
    std::vector<DesktopPageOpener::ExitHandler> exits;
    int quits = 0;
    DesktopNativeServices native{presenter,
                                 DesktopPageOpener("https://store.example/apps/details?id=",
                                                   [this](const std::vector<std::string>& argv,
                                                          DesktopPageOpener::ExitHandler onExit) {
                                                       // Entries in launched and exits share an index:
                                                       // exits[0] belongs to the first page opened.
                                                       // Returning true reports a successful start although
                                                       // no process runs.
                                                       launched.push_back(argv);
                                                       exits.push_back(std::move(onExit));
                                                       return true;
                                                   }),
                                 [this] { ++quits; }};
};

TEST_F(DesktopNativeServicesTest, AlertsGoToTheDialogWithTheirHandler) {
    int answer = 0;
    native.ShowAlert("Exit", "Are you sure you want to exit ?", "Cancel", "Exit", "", [&](int code) { answer = code; });
    ASSERT_EQ(presenter.requests.size(), 1u);
    const AlertRequest& request = presenter.requests[0];
    EXPECT_EQ(request.title, "Exit");
    EXPECT_EQ(request.message, "Are you sure you want to exit ?");
    EXPECT_EQ(request.positive, "Cancel");
    EXPECT_EQ(request.negative, "Exit");
    EXPECT_EQ(request.neutral, "");
    ASSERT_TRUE(request.onAnswer);
    // The code reaches the caller's handler unchanged, so -2 must come back as -2.
    request.onAnswer(-2);
    EXPECT_EQ(answer, -2);
}

TEST_F(DesktopNativeServicesTest, PagesOpenInTheBrowserEncodedAndBadTargetsAreRefused) {
    native.OpenStorePage(native.AppPackageId());
    native.OpenWebPage("https://example.org/privacy");
    // A store identifier is not refused for odd characters but percent-encoded: the semicolon
    // becomes %3B and each space %20. The file address after it is refused, so four calls leave
    // three launches.
    native.OpenStorePage("com.x; rm -rf ~");
    native.OpenWebPage("file:///etc/passwd");
    EXPECT_EQ(launched, (std::vector<std::vector<std::string>>{
                            {"xdg-open", "https://store.example/apps/details?id=com.morbrant.Quorvale"},
                            {"xdg-open", "https://example.org/privacy"},
                            {"xdg-open", "https://store.example/apps/details?id=com.x%3B%20rm%20-rf%20~"}}));
}

TEST_F(DesktopNativeServicesTest, QuitAsksTheRunToEnd) {
    native.Quit();
    EXPECT_EQ(quits, 1);
    EXPECT_FALSE(native.IsAndroid());
}

// Vibration goes to the controllers' rumble: the default one lasts 50 ms, and with no controller
// to rumble the request reports a failure.
TEST_F(DesktopNativeServicesTest, VibrationRumblesTheControllers) {
    // CanVibrate answers true even before a rumble is installed; only the result of Vibrate tells
    // whether anything shook.
    EXPECT_TRUE(native.CanVibrate());
    EXPECT_FALSE(native.Vibrate(50)) << "no rumble installed";
    std::vector<std::int64_t> rumbles;
    bool controllers = true;
    native.SetRumble([&](std::int64_t milliseconds) {
        rumbles.push_back(milliseconds);
        return controllers;
    });
    EXPECT_TRUE(native.Vibrate(200));
    native.VibrateDefault();
    // The rumble lambda reads this flag by reference, so from here it still records the request
    // but returns false, and Vibrate passes that on. That is why the list ends with a second 50.
    controllers = false;
    EXPECT_FALSE(native.Vibrate(50));
    EXPECT_EQ(rumbles, (std::vector<std::int64_t>{200, 50, 50}));
}

// An opener that ends in failure, or cannot start, becomes a notice; one that works says nothing.
TEST_F(DesktopNativeServicesTest, AnOpenerThatFailsBecomesANotice) {
    std::vector<std::string> notices;
    native.SetNoticeSink([&](std::string text) { notices.push_back(std::move(text)); });
    native.OpenStorePage(native.AppPackageId());
    native.OpenWebPage("https://example.org/privacy");
    ASSERT_EQ(exits.size(), 2u);
    // Status 3 from the store page yields a notice naming its address, while status 0 from the web
    // page adds none, so the count stays at one.
    exits[0](3);
    exits[1](0);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0], "Could not open https://store.example/apps/details?id=com.morbrant.Quorvale: no program here opens it.");
    // 127 is the status for a program that could not be found, and it gets its own wording. The
    // same handler runs a second time here, so it has to stay callable after its first use.
    exits[1](127);
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_NE(notices[1].find("xdg-open is not installed"), std::string::npos) << notices[1];
    native.ShowNotice("Saved");
    EXPECT_EQ(notices.back(), "Saved");
}

TEST(DesktopStorePageBase, ASettingReplacesTheSoftwareCentreOnlyWithAWebAddress) {
    const std::string placeholder = DesktopNativeServices::kDefaultStorePageBase;
    EXPECT_EQ(placeholder, "appstream://");
    // Null and empty both count as no setting and give the default; so do a script address and a
    // web address containing a space.
    EXPECT_EQ(DesktopNativeServices::StorePageBase(nullptr), placeholder);
    EXPECT_EQ(DesktopNativeServices::StorePageBase(""), placeholder);
    EXPECT_EQ(DesktopNativeServices::StorePageBase("https://games.example/app?id="), "https://games.example/app?id=");
    EXPECT_EQ(DesktopNativeServices::StorePageBase("javascript:alert(1)"), placeholder);
    EXPECT_EQ(DesktopNativeServices::StorePageBase("https://a b/"), placeholder);
}

}  // namespace
}  // namespace quorvale
