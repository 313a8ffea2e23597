#include "platform/log/Log.h"
#include "platform/native/DesktopPageOpener.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace quorvale {
namespace {

struct DesktopPageOpenerTest : ::testing::Test {
    std::vector<std::vector<std::string>> launched;
    bool launcherWorks = true;
    DesktopPageOpener opener{"https://store.example/app?id=", [this](const std::vector<std::string>& argv) {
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
        launched.clear();
        EXPECT_EQ(opener.OpenWebPage(c.url), c.opens);
        if (c.opens)
            EXPECT_EQ(launched, (std::vector<std::vector<std::string>>{{"xdg-open", c.url}}));
        else
            EXPECT_TRUE(launched.empty());
    }
    EXPECT_EQ(log.Count(LogLevel::Error, "Web page not opened"), 8);
}

TEST_F(DesktopPageOpenerTest, StorePageIdentifiersArePercentEncodedIntoTheFixedAddress) {
    struct Case {
        const char* packageId;
        const char* query;  // what follows the fixed address; null when nothing opens
    };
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

TEST_F(DesktopPageOpenerTest, LauncherFailureIsReportedOnce) {
    launcherWorks = false;
    EXPECT_FALSE(opener.OpenWebPage("https://example.org"));
    EXPECT_EQ(log.Count(LogLevel::Error, "Could not start xdg-open"), 1);
}

TEST(DesktopPageOpenerSpawn, StartsTheProgramWithItsArgumentsUntouched) {
    test::TempDir dir;
    // A shell would split this name in two and expand the variable; a direct start keeps it whole.
    const std::filesystem::path marker = dir.Path() / "page $HOME opened";
    ASSERT_TRUE(DesktopPageOpener::SpawnDetached({"touch", marker.string()}));
    for (int i = 0; i < 200 && !std::filesystem::exists(marker); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(std::filesystem::exists(marker));
    EXPECT_FALSE(DesktopPageOpener::SpawnDetached({}));
}

}  // namespace
}  // namespace quorvale
