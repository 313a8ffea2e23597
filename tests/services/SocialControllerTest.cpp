/*
 * Checks how the SocialController keeps scores and times, lays out the leaderboard and shares a
 * text. The fixture gives it a temporary data folder, preferences in memory, a clipboard that
 * writes into a string and native services that record their notices, then loads the Title scene,
 * which creates the controller. Tests report results through the controller and read them back
 * from its lines, from a recording view or from a second LocalLeaderboard opened on the same
 * folder. The folder also holds the screenshot file whose presence decides which text is shared.
 */
#include "platform/log/Log.h"
#include "core/Stage.h"
#include "platform/i18n/Translation.h"
#include "platform/native/Clipboard.h"
#include "platform/native/HeadlessNativeServices.h"
#include "platform/native/NativeServices.h"
#include "platform/prefs/MemoryPreferenceStore.h"
#include "platform/runtime/Engine.h"
#include "platform/ui/Button.h"
#include "progress/UserData.h"
#include "services/DailyDate.h"
#include "services/SocialController.h"
#include "services/Ultility.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace quorvale {
namespace {

struct SocialControllerTest : ::testing::Test {
    void SetUp() override {
        UserData::SetStore(std::make_shared<MemoryPreferenceStore>());
        // Set before the scene is loaded, so the controller finds the temporary folder whenever it
        // first asks for one.
        Ultility::SetDataFolder(data.Path());
        auto native = std::make_unique<HeadlessNativeServices>(Native::kDefaultPackageId);
        // Borrowed before the move empties native; the tests read the recorded notices through it.
        alerts = native.get();
        Native::SetServices(std::move(native));
        Clipboard::SetWriter([this](const std::string& text) {
            clipboard = text;
            return true;
        });
        engine.RegisterScene("Title", [](Scene&) {
            Engine::Current()->CreateObject("SocialController").AddComponent<SocialController>();
        });
        engine.LoadScene("Title");
        engine.Frame(0.02f);
    }
    void TearDown() override {
        // The writer captures the fixture, so it has to be taken out before the fixture is
        // destroyed.
        Clipboard::SetWriter(nullptr);
        Native::SetServices(nullptr);
        Ultility::SetDataFolder({});
        UserData::SetStore(nullptr);
    }
    SocialController& Social() { return *SocialController::Instance(); }

    test::TempDir data;
    Engine engine;
    LogCapture log;
    HeadlessNativeServices* alerts = nullptr;
    std::string clipboard;
};

TEST_F(SocialControllerTest, EveryTypeReportsToTheOneBoardAndTheBestScoreStays) {
    Social().ReportScore(120, 1);
    // The lower score comes second: both reports are logged as successful, yet 120 remains the
    // best.
    Social().ReportScore(90, 2);
    EXPECT_EQ(log.Count(LogLevel::Info, "Reported score successfully"), 2);
    EXPECT_EQ(Social().Leaderboard().BestScore("dribbet_leaderboard_1"), 120);
}

TEST_F(SocialControllerTest, BestTimesPerStageLastAcrossRuns) {
    Social().ReportStageTime(3, 4.5);
    Social().ReportStageTime(3, 6.0);
    Social().ReportStageTime(1, 2.25);
    // A second leaderboard on the same folder plays the next run. The controller is still alive,
    // so the times must already be on disk when ReportStageTime returns. Stage 3 keeps 4.5 over
    // the later 6.0, and stage 1 comes first although it was reported last.
    LocalLeaderboard again(data.Path());
    EXPECT_EQ(again.BestTimes(), (std::vector<StageTime>{{1, 2.25}, {3, 4.5}}));
}

// Records what the controller shows, as a screen of the UI would get it.
struct RecordingLeaderboardView : LeaderboardView {
    void Show(const std::vector<std::string>& shown, std::function<void()> close) override {
        lines = shown;
        // Keeps the controller's callback so that a test can close the panel as a player would;
        // with no close button here, calling onClose is the only way to do it from the view.
        onClose = std::move(close);
        showing = true;
    }
    void Hide() override { showing = false; }
    bool IsShowing() const override { return showing; }
    Button* CloseButton() const override { return nullptr; }
    std::vector<std::string> lines;
    std::function<void()> onClose;
    bool showing = false;
};

TEST_F(SocialControllerTest, LeaderboardShowsBestTimesAndTotalsAndCloses) {
    auto view = std::make_shared<RecordingLeaderboardView>();
    Social().View = view;
    UserData::SetStageIsClear(1);
    UserData::SetStageRate(1, 3);
    Social().ReportStageTime(1, 2.25);
    Social().ReportScore(300, 1);
    Social().ShowLeaderboard();
    ASSERT_TRUE(Social().IsLeaderboardShowing());
    const auto& lines = view->lines;
    // Five lines are one stage row, the daily heading, today's row and two lines of totals. No
    // earlier day has a time, so no further daily rows appear. A tab parts the label from the
    // value.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "Stage 1\t2.25 s");
    EXPECT_EQ(lines[1], "Daily stage");
    EXPECT_EQ(lines[2], "Today, " + DailyDate::Shown(DailyDate::Today()) + "\tnot yet");
    EXPECT_EQ(lines[3], "Stages cleared: 1 / " + std::to_string(STAGE_COUNT) + " \u00b7 Stars: 3");
    EXPECT_EQ(lines[4], "Best times total: 2.25 s \u00b7 Score: 300");
    EXPECT_EQ(Social().LeaderboardLines(), lines);
    ASSERT_TRUE(view->onClose);
    // The callback has to lead back to the view's Hide, since IsShowing only turns false there.
    view->onClose();
    EXPECT_FALSE(Social().IsLeaderboardShowing());
    Social().View = nullptr;
}

// The daily stage's rows: today's best first, then the latest earlier days (at most three), newest
// first; the stage rows give way so that the panel keeps its height. The days' times are not in the
// stages' total.
TEST_F(SocialControllerTest, LeaderboardShowsTodaysDailyBestAndTheLatestDaysBefore) {
    const std::string today = DailyDate::Today();
    // Five of the six entries are real days, given out of order. The sixth would sort above them
    // all if days were compared as plain text, so its absence from the rows shows that it was
    // turned away.
    for (const char* day : {"2001-01-05", "2001-01-09", "2000-12-31", "2001-01-07", "not a day", "2001-01-08"})
        Social().ReportDailyTime(day, 20.0);
    Social().ReportDailyTime("2001-01-09", 12.5);
    Social().ReportDailyTime("2001-01-09", 13.0);
    Social().ReportDailyTime(today, 7.25);
    for (int stage = 1; stage <= 14; ++stage) Social().ReportStageTime(stage, 1.0);
    Social().ShowLeaderboard();
    const auto& lines = Social().LeaderboardLines();
    // Fourteen lines are 7 stage rows, 5 daily rows (heading, today and three earlier days) and 2
    // lines of totals. Of the 14 stages, the rows of 1 to 7 are dropped.
    ASSERT_EQ(lines.size(), 14u);
    EXPECT_EQ(lines[0], "Stage 8\t1.00 s") << "the last seven stages";
    EXPECT_EQ(lines[6], "Stage 14\t1.00 s");
    const std::vector<std::string> daily(lines.begin() + 7, lines.begin() + 12);
    EXPECT_EQ(daily, (std::vector<std::string>{"Daily stage", "Today, " + DailyDate::Shown(today) + "\t7.25 s",
                                               "9 Jan\t12.50 s", "8 Jan\t20.00 s", "7 Jan\t20.00 s"}));
    // All 14 stages count at 1.00 s each, including the seven without a row. No score was
    // reported, so the line ends after the time.
    EXPECT_EQ(lines[13], "Best times total: 14.00 s");
    EXPECT_EQ(Social().BestDailyTime("2001-01-09"), 12.5) << "only a better time replaces the day's best";
    EXPECT_EQ(LocalLeaderboard(data.Path()).BestDailyTime(today), 7.25) << "kept in the file";
}

TEST_F(SocialControllerTest, ShareTextFollowsTheScreenshotFileAndGoesToTheClipboard) {
    // No screenshot file exists yet, so the general message is shared and the notice mentions the
    // F12 key.
    Social().ShareScreenshot();
    EXPECT_EQ(clipboard, Social().message + Social().url);
    ASSERT_EQ(alerts->Notices().size(), 1u);
    EXPECT_NE(alerts->Notices()[0].find("on the clipboard"), std::string::npos) << alerts->Notices()[0];
    EXPECT_NE(alerts->Notices()[0].find("F12"), std::string::npos);

    UserData::SetCurrentStage(8);
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // next share. With the current stage at 8, the text names stage 7, one less.
    std::ofstream(data / Ultility::ScreenshotName) << "png";
    Social().ShareScreenshot();
    EXPECT_EQ(clipboard, "I just solved stage 7 in #v.e.l.t #impossible ! Do you want to try ?\n" + Social().url);
    ASSERT_EQ(alerts->Notices().size(), 2u);
    EXPECT_NE(alerts->Notices()[1].find(std::string(Ultility::ScreenshotName) + " in " + Ultility::ShownPath(data.Path())),
              std::string::npos)
        << alerts->Notices()[1];
    EXPECT_TRUE(alerts->Alerts().empty()) << "a notice, not a dialog to answer";
}

// The share texts come from the catalogue, the stage number put into the translated text.
TEST_F(SocialControllerTest, ShareTextIsInThePlayersLanguage) {
    const std::filesystem::path locale = QUORVALE_LOCALE_DIR;
    if (!std::filesystem::exists(locale / "de" / "LC_MESSAGES" / "quorvale.mo")) GTEST_SKIP() << "no catalogues built";
    // The language is chosen through the environment, which has to be in place before the
    // catalogue is opened.
    setenv("LC_ALL", "C.UTF-8", 1);
    setenv("LANGUAGE", "de", 1);
    Translation::Open(locale);
    Social().ShareScreenshot();
    const std::string plain = clipboard;
    UserData::SetCurrentStage(8);
    std::ofstream(data / Ultility::ScreenshotName) << "png";
    Social().ShareScreenshot();
    const std::string withPicture = clipboard;
    // The environment and the locale belong to the whole process, so they are put back for the
    // tests that follow. Both texts are already copied, and no ASSERT stands in between that could
    // leave early and skip this.
    unsetenv("LANGUAGE");
    unsetenv("LC_ALL");
    std::setlocale(LC_ALL, "C");

    EXPECT_EQ(plain,
              "Schieb die Kiste einfach an ihren Platz. Nur nicht zögern und nicht die Geduld verlieren!\n"
              "Jetzt spielen \u27a1 " + Social().url);
    EXPECT_EQ(withPicture, "Ich habe gerade Level 7 in #v.e.l.t #impossible gelöst! Willst du es auch versuchen?\n" +
                               Social().url);
}

TEST_F(SocialControllerTest, ACopyFromAReloadedSceneRemovesItself) {
    SocialController* first = &Social();
    engine.LoadScene("Title");
    engine.Frame(0.02f);
    engine.Frame(0.02f);
    // A count of 1 rules out both a surviving copy and the loss of both; the pointer check below
    // then shows that the older one stayed.
    EXPECT_EQ(engine.CountObjectsOfType<SocialController>(), 1);
    EXPECT_EQ(SocialController::Instance(), first);
}

}  // namespace
}  // namespace quorvale
