/*
 * Plays the user against the headless native services, which record alerts, opened pages,
 * vibrations and quit requests for a test to read back. Answering an alert only queues its
 * handler, which runs inside engine.Frame, so the alert tests answer, run one frame and then look
 * at the result. The last test covers the services installed behind Native and needs no engine.
 */
#include "platform/native/HeadlessNativeServices.h"
#include "platform/native/NativeServices.h"
#include "platform/runtime/Engine.h"

#include <gtest/gtest.h>

#include <optional>
#include <thread>
#include <vector>

namespace quorvale {
namespace {

struct HeadlessNativeServicesTest : ::testing::Test {
    Engine engine;
    HeadlessNativeServices native{"org.example.game"};
};

TEST_F(HeadlessNativeServicesTest, AnswerReachesTheHandlerOnTheMainThreadAtTheNextFrame) {
    std::optional<int> answer;
    std::thread::id answeredOn;
    native.ShowAlert("Title", "Message", "Yes", "No", "Later", [&](int code) {
        answer = code;
        answeredOn = std::this_thread::get_id();
    });
    ASSERT_EQ(native.Alerts().size(), 1u);
    EXPECT_EQ(native.Alerts()[0].title, "Title");
    EXPECT_EQ(native.Alerts()[0].message, "Message");
    EXPECT_EQ(native.Alerts()[0].neutral, "Later");
    EXPECT_TRUE(native.HasPendingAlert());

    // The dialog stops being pending as soon as it is answered, while its handler still waits for
    // the next frame.
    ASSERT_TRUE(native.AnswerAlert(AlertButton::Negative));
    EXPECT_FALSE(answer.has_value()) << "the answer waits in the main-thread queue";
    EXPECT_FALSE(native.HasPendingAlert());

    engine.Frame(1.0f / 60.0f);
    ASSERT_EQ(answer, -2);
    EXPECT_EQ(answeredOn, std::this_thread::get_id());
    EXPECT_FALSE(native.AnswerAlert(AlertButton::Positive)) << "a dialog is answered once";
}

TEST_F(HeadlessNativeServicesTest, TheNewestOpenDialogIsAnsweredFirst) {
    std::vector<std::pair<char, int>> answers;
    native.ShowAlert("A", "", "ok", "", "", [&](int code) { answers.emplace_back('A', code); });
    native.ShowAlert("B", "", "ok", "", "", [&](int code) { answers.emplace_back('B', code); });
    // A plain number is passed on as the code: 7 goes to B, the newer dialog, and Neutral, which
    // arrives as -3, goes to A. One frame then delivers both in the order they were answered.
    ASSERT_TRUE(native.AnswerAlert(7));
    ASSERT_TRUE(native.AnswerAlert(AlertButton::Neutral));
    engine.Frame(1.0f / 60.0f);
    EXPECT_EQ(answers, (std::vector<std::pair<char, int>>{{'B', 7}, {'A', -3}}));
}

TEST_F(HeadlessNativeServicesTest, RecordsPagesVibrationsAndQuits) {
    native.OpenStorePage(native.AppPackageId());
    native.OpenWebPage("https://example.org/privacy");
    EXPECT_EQ(native.OpenedPages(), (std::vector<OpenedPage>{{OpenedPage::Kind::Store, "org.example.game"},
                                                            {OpenedPage::Kind::Web, "https://example.org/privacy"}}));
    EXPECT_TRUE(native.Vibrate(50));
    // The failing call returns false and leaves no record, so only the 50 stays in the list.
    native.SetVibratorFails(true);
    EXPECT_FALSE(native.Vibrate(200));
    EXPECT_EQ(native.Vibrations(), std::vector<std::int64_t>{50});
    native.Quit();
    EXPECT_EQ(native.QuitRequests(), 1);
}

TEST(NativeServicesInstall, DefaultsToHeadlessServicesForTheGamesPackage) {
    // A different package is installed first, so the default found after passing null cannot be a
    // leftover.
    Native::SetServices(std::make_unique<HeadlessNativeServices>("org.example.other"));
    EXPECT_EQ(Native::Services().AppPackageId(), "org.example.other");
    Native::SetServices(nullptr);
    auto* headless = dynamic_cast<HeadlessNativeServices*>(&Native::Services());
    ASSERT_NE(headless, nullptr);
    EXPECT_EQ(headless->AppPackageId(), "com.morbrant.Quorvale");
    EXPECT_FALSE(headless->IsAndroid());
}

}  // namespace
}  // namespace quorvale
