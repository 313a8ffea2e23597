#include "platform/native/DesktopNativeServices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvale {
namespace {

struct RecordingPresenter : AlertPresenter {
    void Present(AlertRequest request) override { requests.push_back(std::move(request)); }
    std::vector<AlertRequest> requests;
};

struct DesktopNativeServicesTest : ::testing::Test {
    RecordingPresenter presenter;
    std::vector<std::vector<std::string>> launched;
    int quits = 0;
    DesktopNativeServices native{presenter,
                                 DesktopPageOpener("https://store.example/apps/details?id=",
                                                   [this](const std::vector<std::string>& argv) {
                                                       launched.push_back(argv);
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
    request.onAnswer(-2);
    EXPECT_EQ(answer, -2);
}

TEST_F(DesktopNativeServicesTest, PagesOpenInTheBrowserEncodedAndBadTargetsAreRefused) {
    native.OpenStorePage(native.AppPackageId());
    native.OpenWebPage("https://example.org/privacy");
    native.OpenStorePage("com.x; rm -rf ~");
    native.OpenWebPage("file:///etc/passwd");
    EXPECT_EQ(launched, (std::vector<std::vector<std::string>>{
                            {"xdg-open", "https://store.example/apps/details?id=com.morbrant.Quorvale"},
                            {"xdg-open", "https://example.org/privacy"},
                            {"xdg-open", "https://store.example/apps/details?id=com.x%3B%20rm%20-rf%20~"}}));
}

TEST_F(DesktopNativeServicesTest, QuitAsksTheRunToEndAndThereIsNoVibrator) {
    native.Quit();
    EXPECT_EQ(quits, 1);
    EXPECT_FALSE(native.IsAndroid());
    EXPECT_FALSE(native.Vibrate(50));
    native.VibrateDefault();
}

TEST(DesktopStorePageBase, ASettingReplacesThePlaceholderOnlyWithAWebAddress) {
    const std::string placeholder = DesktopNativeServices::kDefaultStorePageBase;
    EXPECT_EQ(DesktopNativeServices::StorePageBase(nullptr), placeholder);
    EXPECT_EQ(DesktopNativeServices::StorePageBase(""), placeholder);
    EXPECT_EQ(DesktopNativeServices::StorePageBase("https://games.example/app?id="), "https://games.example/app?id=");
    EXPECT_EQ(DesktopNativeServices::StorePageBase("javascript:alert(1)"), placeholder);
    EXPECT_EQ(DesktopNativeServices::StorePageBase("https://a b/"), placeholder);
}

}  // namespace
}  // namespace quorvale
