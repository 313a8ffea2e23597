/*
 * Checks the analytics backend that writes each event as one JSON line into a data folder and can
 * also post batches to a collector. Writing and posting happen on a worker, so a test logs events,
 * then calls Flush or lets the backend go out of scope, and only then reads the files or counters.
 * The dependency check differs in that its completion also needs engine frames to arrive. Several
 * tests put obstacles in the way, such as a FIFO, a folder, a full disk or a hanging collector,
 * and check that the backend neither blocks nor floods the log.
 */
#include "platform/native/JsonlAnalyticsBackend.h"

#include "platform/runtime/Engine.h"
#include "platform/log/Log.h"
#include "support/SmallDisk.h"
#include "support/TempDir.h"

#include <nlohmann/json.hpp>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>

namespace quorvale {
namespace {

// A missing file gives an empty list, since the stream fails to open and getline ends the loop at
// once. A line that is cut short or is not JSON makes parse throw, which fails the calling test.
std::vector<nlohmann::json> Lines(const std::filesystem::path& file) {
    std::vector<nlohmann::json> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    return lines;
}

// Runs frames until the check's completion has arrived (bounded).
std::optional<AnalyticsStatus> RunCheck(Engine& engine, JsonlAnalyticsBackend& backend, std::thread::id& ranOn) {
    std::optional<AnalyticsStatus> result;
    backend.CheckDependencies([&](const AnalyticsStatus& status) {
        result = status;
        ranOn = std::this_thread::get_id();
    });
    // Flush lets the worker finish the check, and the frames then deliver the completion on this
    // thread. After 10 frames without one the result stays empty, so a lost completion fails the
    // test instead of hanging it.
    backend.Flush();
    for (int i = 0; i < 10 && !result; ++i) engine.Frame(0.02f);
    return result;
}

TEST(JsonlAnalyticsBackend, CheckPassesInAWritableFolderAndCompletesOnTheMainThread) {
    test::TempDir dir;
    Engine engine;
    // The test does not create this folder itself, so the backend has to make it for the check to
    // pass.
    JsonlAnalyticsBackend backend(dir / "data");
    std::thread::id ranOn;
    const auto status = RunCheck(engine, backend, ranOn);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->code, 0);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST(JsonlAnalyticsBackend, CheckFailsWhenTheDataFolderCannotBeWritten) {
    test::TempDir dir;
    // A regular file on the folder's path blocks it even when the tests run as root, which
    // permission bits would not.
    std::ofstream(dir / "taken") << "a file where the folder should be";
    Engine engine;
    JsonlAnalyticsBackend backend(dir / "taken");
    std::thread::id ranOn;
    const auto status = RunCheck(engine, backend, ranOn);
    ASSERT_TRUE(status);
    EXPECT_NE(status->code, 0);
    EXPECT_EQ(status->name, "DataFolderNotWritable");
}

TEST(JsonlAnalyticsBackend, EachEventIsOneLineWithTimeStageWhereThereIsOneAndAStableInstallId) {
    test::TempDir dir;
    std::string firstId;
    // Two backends, one after the other on the same folder, stand for two runs of the game. The
    // second has to append to the first one's file and read back the install id stored there.
    for (int run = 0; run < 2; ++run) {
        JsonlAnalyticsBackend backend(dir.Path());
        backend.LogEvent(run == 0 ? "CLEAR_STAGE_12" : "Title_Ranking");
        backend.Flush();
    }
    const auto lines = Lines(dir / JsonlAnalyticsBackend::kFileName);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["event"], "CLEAR_STAGE_12");
    EXPECT_EQ(lines[0]["stage"], 12);
    EXPECT_FALSE(lines[1].contains("stage"));
    // The id and the time differ from run to run, so only their lengths are pinned.
    EXPECT_EQ(lines[0]["install"].get<std::string>().size(), 32u);
    EXPECT_EQ(lines[0]["install"], lines[1]["install"]) << "the id is made once per install";
    EXPECT_EQ(lines[0]["time"].get<std::string>().size(), 24u);
    EXPECT_EQ(lines[0].size(), 4u) << "nothing but name, time, stage and install id";
}

TEST(JsonlAnalyticsBackend, StageIsReadFromTheNamesEnd) {
    // Digits at the end are not enough, as X_12345 shows, and STAGE_ with no digits behind it
    // gives no stage either.
    const std::vector<std::pair<std::string, std::optional<int>>> cases{
        {"CLEAR_STAGE_1", 1}, {"RESET_STAGE_47", 47}, {"Title_Ranking", std::nullopt},
        {"CROSS_PROMOTION_CLICK", std::nullopt}, {"STAGE_", std::nullopt}, {"X_12345", std::nullopt}};
    for (const auto& [name, stage] : cases) EXPECT_EQ(JsonlAnalyticsBackend::StageOf(name), stage) << name;
}

TEST(JsonlAnalyticsBackend, TheFileIsCappedAndRotated) {
    test::TempDir dir;
    JsonlAnalyticsOptions options;
    // Each line holds a 32-character id, a 24-character time and a name of at least 13 characters,
    // so 60 events need more than 4,000 bytes and pass the cap several times.
    options.maxFileBytes = 1000;
    JsonlAnalyticsBackend backend(dir.Path(), options);
    for (int i = 0; i < 60; ++i) backend.LogEvent("RETRY_STAGE_" + std::to_string(i % 80 + 1));
    backend.Flush();
    EXPECT_LE(std::filesystem::file_size(dir / JsonlAnalyticsBackend::kFileName), 1000u);
    // file_size throws when the file is missing, so this line also proves that a rotation took
    // place.
    EXPECT_LE(std::filesystem::file_size(dir / JsonlAnalyticsBackend::kRotatedName), 1000u);
    const auto newest = Lines(dir / JsonlAnalyticsBackend::kFileName);
    ASSERT_FALSE(newest.empty());
    EXPECT_EQ(newest.back()["event"], "RETRY_STAGE_60");
}

// The browser build saves the folder to the browser's storage when told: by then the line is in
// the file, and a line that could not be written tells nothing.
TEST(JsonlAnalyticsBackend, WrittenIsToldOnlyOnceTheLineIsInTheFile) {
    test::TempDir dir;
    JsonlAnalyticsOptions options;
    std::vector<std::size_t> linesWhenTold;
    const auto file = dir / JsonlAnalyticsBackend::kFileName;
    // Counting the file's lines at the moment of the call shows the order: {1, 2} means that each
    // line was already in the file when it was told, and that the second was not yet there at the
    // first call.
    options.written = [&] { linesWhenTold.push_back(Lines(file).size()); };
    {
        JsonlAnalyticsBackend backend(dir.Path(), options);
        backend.LogEvent("START_STAGE_1");
        backend.LogEvent("CLEAR_STAGE_1");
        backend.Flush();
    }
    EXPECT_EQ(linesWhenTold, (std::vector<std::size_t>{1, 2}));

    std::filesystem::remove(file);
    std::filesystem::create_directory(file);  // a folder where the file should be: nothing is written
    linesWhenTold.clear();
    // Now a call leaves an entry whatever the file holds, so an empty list proves that there was
    // no call.
    options.written = [&] { linesWhenTold.push_back(0); };
    JsonlAnalyticsBackend blocked(dir.Path(), options);
    blocked.LogEvent("START_STAGE_2");
    blocked.Flush();
    EXPECT_TRUE(linesWhenTold.empty());
}

TEST(JsonlAnalyticsBackend, CollectorGetsBatchesAndAFailurePausesSendingInsteadOfRetrying) {
    test::TempDir dir;
    std::vector<std::string> bodies;
    bool up = true;
    JsonlAnalyticsOptions options;
    options.collectorAddress = "http://127.0.0.1:9/collect";
    options.batchSize = 3;
    // The pause outlasts the test, so no second attempt can slip in before the counts are checked.
    options.retryPause = 3600.0;
    // Takes the place of the network: it keeps each body and returns the outcome that the test has
    // set in up.
    options.send = [&](const std::string&, const std::string& body, const std::atomic<bool>&) {
        bodies.push_back(body);
        return up;
    };
    JsonlAnalyticsBackend backend(dir.Path(), options);
    for (int i = 0; i < 6; ++i) backend.LogEvent("CLEAR_STAGE_" + std::to_string(i + 1));
    backend.Flush();
    EXPECT_EQ(backend.BatchesSent(), 2u);
    ASSERT_EQ(bodies.size(), 2u);
    // The closing quote makes the match exact, so a name such as CLEAR_STAGE_12 would not pass for
    // it.
    EXPECT_NE(bodies[0].find("CLEAR_STAGE_1\""), std::string::npos);
    up = false;
    // Nine events would fill three batches, but the first one fails and starts the pause, so only
    // one more body joins the two already there.
    for (int i = 0; i < 9; ++i) backend.LogEvent("CLEAR_STAGE_" + std::to_string(i + 1));
    backend.Flush();
    EXPECT_EQ(backend.BatchesFailed(), 1u) << "one attempt, then a pause";
    EXPECT_EQ(bodies.size(), 3u);
}

// A FIFO where one of its files should be: it is refused, never opened for good (the open used to
// block the worker for ever, so the game never exited), and the events go on where they can.
TEST(JsonlAnalyticsBackend, AFifoInPlaceOfItsFilesIsRefusedAndNeverWaitedOn) {
    for (const char* name : {JsonlAnalyticsBackend::kFileName, JsonlAnalyticsBackend::kInstallIdName}) {
        SCOPED_TRACE(name);
        test::TempDir dir;
        // Opening a FIFO normally blocks until its other end is opened, and nothing here ever does
        // that.
        ASSERT_EQ(mkfifo((dir / name).c_str(), 0600), 0);
        LogCapture capture;
        const auto started = std::chrono::steady_clock::now();
        {
            JsonlAnalyticsBackend backend(dir.Path());
            backend.LogEvent("CLEAR_STAGE_1");
            backend.LogEvent("CLEAR_STAGE_2");
        }
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
        // Either wording counts: a check of the file type may refuse the FIFO, or a non-blocking
        // open for writing may fail because there is no reader. The sum has to be exactly one.
        EXPECT_EQ(capture.Count(LogLevel::Error, "not a regular file") + capture.Count(LogLevel::Error, "No such device"),
                  1)
            << "one line for the run";
        // Without a usable id file the events can still be written; when the event file itself is
        // the FIFO there is nothing to read back.
        if (std::string(name) == JsonlAnalyticsBackend::kInstallIdName) {
            EXPECT_EQ(Lines(dir / JsonlAnalyticsBackend::kFileName).size(), 2u);
        }
    }
}

// Events logged while a batch is being posted are written before the worker stops (some used to
// be dropped), and a collector that never answers holds the exit for at most the stop grace.
TEST(JsonlAnalyticsBackend, EverythingQueuedDuringAPostIsWrittenAndAHangingPostIsCut) {
    test::TempDir dir;
    std::atomic<int> posts{0};
    JsonlAnalyticsOptions options;
    options.collectorAddress = "http://127.0.0.1:9/collect";
    options.batchSize = 5;
    options.send = [&](const std::string&, const std::string&, const std::atomic<bool>& stop) {
        ++posts;
        // A collector that answers only when the backend gives up on it.
        while (!stop) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return false;
    };
    std::chrono::steady_clock::time_point closing;
    {
        JsonlAnalyticsBackend backend(dir.Path(), options);
        for (int i = 0; i < 5; ++i) backend.LogEvent("CLEAR_STAGE_" + std::to_string(i + 1));
        // Waits up to about 400 ms for the worker to enter the post, so that the next 295 events
        // are queued while it is stuck there.
        for (int i = 0; i < 200 && posts == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ASSERT_EQ(posts.load(), 1);
        for (int i = 0; i < 295; ++i) backend.LogEvent("RETRY_STAGE_" + std::to_string(i % 80 + 1));
        // Taken as the last step of the block, so the time measured is that of the backend's
        // destructor, which has to cut the post and write the 295 waiting lines after the first 5.
        closing = std::chrono::steady_clock::now();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - closing, std::chrono::milliseconds(500));
    EXPECT_EQ(Lines(dir / JsonlAnalyticsBackend::kFileName).size(), 300u);
}

// A full disk: the failed writes are noticed and said once, not once per event nor never.
TEST(JsonlAnalyticsBackend, WritesThatFailForSpaceAreLoggedOnce) {
    test::SmallDisk disk(64 * 1024);
    if (!disk.IsMounted()) GTEST_SKIP() << disk.Why();
    LogCapture capture;
    {
        JsonlAnalyticsBackend backend(disk.Path());
        backend.LogEvent("CLEAR_STAGE_1");
        backend.Flush();
        // Asks for 1 MiB on a 64 KiB disk. The event flushed before it got its line in while there
        // was still room, so the later failures come from lack of space.
        disk.Fill("filler", 1 << 20);
        for (int i = 0; i < 50; ++i) backend.LogEvent("CLEAR_STAGE_" + std::to_string(i + 1));
        backend.Flush();
    }
    EXPECT_EQ(capture.Count(LogLevel::Error, "Analytics: cannot write"), 1);
}

}  // namespace
}  // namespace quorvale
