/*
 * Tests the opener at two levels. The fixture gives it a launcher that only records the argument
 * list, which shows what addresses are let through and how identifiers are encoded without
 * starting anything. The SpawnDetached tests start real programs and wait for their effect or exit
 * status, because the call returns before the program has finished.
 */
#include "platform/log/Log.h"
#include "platform/native/DesktopPageOpener.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <utility>
#include <string>
#include <thread>
#include <vector>

namespace quorvale {
namespace {

// The launcher reads launcherWorks at each call, so a test can make starting fail after the opener
// is built. The exit handler is dropped, as no process ever ends here.
struct DesktopPageOpenerTest : ::testing::Test {
    std::vector<std::vector<std::string>> launched;
    bool launcherWorks = true;
    DesktopPageOpener opener{"https://store.example/app?id=",
                             [this](const std::vector<std::string>& argv, DesktopPageOpener::ExitHandler) {
                                 launched.push_back(argv);
                                 return launcherWorks;
                             }};
    LogCapture log;
};

TEST_F(DesktopPageOpenerTest, OnlyPlainWebAddressesReachTheOpener) {
    struct Case {
        const char* url;
        bool opens;
    };
    const Case cases[] = {
        {"https://example.org/privacy", true},
        {"http://example.org/a?b=c&d=e", true},
        {"https://", false},
        {"file:///etc/passwd", false},
        {"--help", false},
        {"javascript:alert(1)", false},
        {"https://example.org/a b", false},
        {"https://example.org/\nfile:///x", false},
        {"HTTPS//example.org", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // Cleared for each case, so the comparison sees only what this address launched.
        launched.clear();
        EXPECT_EQ(opener.OpenWebPage(c.url), c.opens);
        if (c.opens)
            EXPECT_EQ(launched, (std::vector<std::vector<std::string>>{{"xdg-open", c.url}}));
        else
            EXPECT_TRUE(launched.empty());
    }
    // Eight of the ten cases are refused, and each refusal logs exactly one error, the empty
    // address included.
    EXPECT_EQ(log.Count(LogLevel::Error, "Web page not opened"), 8);
}

TEST_F(DesktopPageOpenerTest, StorePageIdentifiersArePercentEncodedIntoTheFixedAddress) {
    struct Case {
        const char* packageId;
        const char* query;  // what follows the fixed address; null when nothing opens
    };
    // Letters, digits, dots, hyphens, underscores and tildes stay as they are, and other bytes
    // become % and two hex digits, so a newline turns into %0A. Encoding the slash, & and # keeps
    // an identifier from adding a path, a parameter or a fragment: ../etc/#x becomes
    // ..%2Fetc%2F%23x.
    const Case cases[] = {{"com.morbrant.Quorvale", "com.morbrant.Quorvale"},
                          {"org.example_app2", "org.example_app2"},
                          {"com.example.Other\n", "com.example.Other%0A"},
                          {"com.example;rm -rf ~", "com.example%3Brm%20-rf%20~"},
                          {"com.example&x=1", "com.example%26x%3D1"},
                          {"../etc/#x", "..%2Fetc%2F%23x"},
                          {"", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.packageId);
        launched.clear();
        EXPECT_EQ(opener.OpenStorePage(c.packageId), c.query != nullptr);
        if (c.query)
            EXPECT_EQ(launched, (std::vector<std::vector<std::string>>{
                                    {"xdg-open", std::string("https://store.example/app?id=") + c.query}}));
        else
            EXPECT_TRUE(launched.empty());
    }
}

// A launcher that returns false makes the call return false, logs one error and runs the failure
// handler once with the address, all before OpenWebPage returns.
TEST_F(DesktopPageOpenerTest, LauncherFailureIsReportedOnce) {
    launcherWorks = false;
    std::vector<std::string> failed;
    opener.SetFailureHandler([&](const std::string& address, const std::string&) { failed.push_back(address); });
    EXPECT_FALSE(opener.OpenWebPage("https://example.org"));
    EXPECT_EQ(log.Count(LogLevel::Error, "Could not start xdg-open"), 1);
    EXPECT_EQ(failed, std::vector<std::string>{"https://example.org"});
}

TEST(DesktopPageOpenerSpawn, StartsTheProgramWithItsArgumentsUntouched) {
    test::TempDir dir;
    // A shell would split this name in two and expand the variable; a direct start keeps it whole.
    const std::filesystem::path marker = dir.Path() / "page $HOME opened";
    ASSERT_TRUE(DesktopPageOpener::SpawnDetached({"touch", marker.string()}));
    // The program runs on its own after the start, so the file is polled for: 200 tries of 10 ms,
    // about two seconds at most.
    for (int i = 0; i < 200 && !std::filesystem::exists(marker); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(std::filesystem::exists(marker));
    // An empty argument list names no program, so nothing starts and the call returns false.
    EXPECT_FALSE(DesktopPageOpener::SpawnDetached({}));
}

// The program's exit status arrives from the waiting thread; what it prints goes nowhere, so a
// failing opener's complaints never reach the game's stderr.
TEST(DesktopPageOpenerSpawn, ReportsTheExitStatusAndKeepsTheProgramsOutputAway) {
    for (const auto& [script, expected] : std::vector<std::pair<std::string, int>>{
             {"echo opener complains >&2; echo and talks; exit 3", 3}, {"exit 0", 0}}) {
        std::promise<int> status;
        // Capture begins before the start because a child process inherits the output streams as
        // they are at that moment; anything the script let through would land in the captured
        // text.
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        ASSERT_TRUE(DesktopPageOpener::SpawnDetached({"sh", "-c", script}, [&status](int code) { status.set_value(code); }));
        auto result = status.get_future();
        // The handler runs on another thread, so the test waits on a future, with a limit that
        // turns a lost status into a failure instead of a hang.
        ASSERT_EQ(result.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        EXPECT_EQ(result.get(), expected);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    }
    std::promise<int> missing;
    // A missing program still counts as started: the call returns true and the failure arrives
    // later through the handler as 127.
    ASSERT_TRUE(DesktopPageOpener::SpawnDetached({"/nonexistent/opener"}, [&](int code) { missing.set_value(code); }));
    EXPECT_EQ(missing.get_future().get(), 127);
}

}  // namespace
}  // namespace quorvale
