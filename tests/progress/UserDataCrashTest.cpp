// UserData against abrupt death: a forked child writes until it is killed, and the store it leaves
// behind must be sound and hold everything the child saw returned.
#include "progress/UserData.h"

#include "platform/log/Log.h"
#include "platform/prefs/MemoryPreferenceStore.h"
#include "platform/prefs/SqlitePreferenceStore.h"
#include "platform/prefs/SqliteProbe.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <random>
#include <thread>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quorvale {
namespace {

namespace fs = std::filesystem;

// Operation number i of the endless sequence a child runs. Rounds alternate between two mixes: one
// mostly of status sweeps, where a kill is likely to land inside a multi-write operation, and one of
// single writes only, where it is likely to land between a write and its flush.
enum class Mix { Sweeps, Singles };

void Operation(Mix mix, std::int32_t i) {
    if (mix == Mix::Sweeps) {
        if (i % 3 == 2) {
            UserData::SetNickname("player-" + std::to_string(i));
        } else {
            UserData::SetStageStatus(1 + (i * 37) % UserData::MAX_STAGE, i % 3 == 0 ? 2 : 1);
        }
        return;
    }
    switch (i % 3) {
    case 0: UserData::UpdateWinTimes(); break;
    case 1: UserData::SetNickname("player-" + std::to_string(i)); break;
    default: UserData::SetCurrentStage(i); break;
    }
}

// Everything the operations can change, read through UserData.
struct Snapshot {
    std::vector<int> statuses;
    int currentStage;
    int wins;
    std::string nickname;
    bool operator==(const Snapshot&) const = default;
};

Snapshot Take() {
    Snapshot snapshot{{}, UserData::GetCurrentStage(), UserData::GetWinTimes(), UserData::GetNickname()};
    for (int stage = 1; stage <= UserData::MAX_STAGE; ++stage) snapshot.statuses.push_back(UserData::GetStageStatus(stage));
    return snapshot;
}

Snapshot TakeFrom(std::shared_ptr<PreferenceStore> store) {
    UserData::SetStore(std::move(store));
    Snapshot snapshot = Take();
    UserData::SetStore(nullptr);
    return snapshot;
}

void Apply(const std::shared_ptr<MemoryPreferenceStore>& model, Mix mix, std::int32_t i) {
    UserData::SetStore(model);
    Operation(mix, i);
    UserData::SetStore(nullptr);
}

// Runs operations from first on in a child until it is killed; returns the numbers it reported done.
std::vector<std::int32_t> RunChildUntilKilled(const fs::path& dataDir, Mix mix, std::int32_t first,
                                              std::chrono::microseconds life) {
    int report[2];
    if (pipe(report) != 0) {
        ADD_FAILURE() << "pipe failed";
        return {};
    }
    pid_t child = fork();
    if (child < 0) {
        ADD_FAILURE() << "fork failed";
        close(report[0]);
        close(report[1]);
        return {};
    }
    if (child == 0) {
        close(report[0]);
        UserData::Open(dataDir);
        for (std::int32_t i = first;; ++i) {
            Operation(mix, i);
            if (write(report[1], &i, sizeof i) != sizeof i) _exit(1);
        }
    }
    close(report[1]);
    std::this_thread::sleep_for(life);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child ended on its own";

    std::vector<std::int32_t> done;
    std::int32_t number;
    while (read(report[0], &number, sizeof number) == sizeof number) done.push_back(number);
    close(report[0]);
    return done;
}

TEST(UserDataCrashTest, EveryReturnedWriteSurvivesSigkill) {
    test::TempDir dir;
    const fs::path file = dir / "prefs.sqlite3";
    UserData::SetStore(nullptr);

    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<int> lifeUs(0, 60000);
    auto model = std::make_shared<MemoryPreferenceStore>();
    std::int32_t next = 0;
    int rounds = 0;
    const auto start = std::chrono::steady_clock::now();
    auto elapsed = [&] { return std::chrono::steady_clock::now() - start; };

    while (rounds < 200 && (rounds < 25 || (next < 4000 && elapsed() < std::chrono::seconds(12)))) {
        ++rounds;
        const Mix mix = rounds % 2 == 0 ? Mix::Sweeps : Mix::Singles;
        std::vector<std::int32_t> done =
            RunChildUntilKilled(dir.Path(), mix, next, std::chrono::microseconds(lifeUs(random)));
        ASSERT_FALSE(HasFailure());
        for (std::size_t k = 0; k < done.size(); ++k)
            ASSERT_EQ(done[k], next + static_cast<std::int32_t>(k)) << "reports out of order";
        for (std::int32_t i : done) Apply(model, mix, i);
        next += static_cast<std::int32_t>(done.size());

        if (fs::exists(file)) {
            test::SqliteProbe probe(file);
            ASSERT_EQ(probe.IntegrityCheck(), "ok") << "round " << rounds;
        }
        LogCapture capture;
        Snapshot actual = TakeFrom(SqlitePreferenceStore::Open(file));
        ASSERT_EQ(capture.Count(LogLevel::Error), 0) << "round " << rounds;

        // The operation running at the kill may have committed before it could report.
        Snapshot reported = TakeFrom(model);
        auto inFlight = std::make_shared<MemoryPreferenceStore>(*model);
        Apply(inFlight, mix, next);
        if (actual == reported) continue;
        ASSERT_TRUE(actual == TakeFrom(inFlight)) << "round " << rounds << ": the store lost a reported write or "
                                                  << "holds part of an operation (next operation " << next << ")";
        model = inFlight;
        ++next;
    }
    RecordProperty("rounds", rounds);
    RecordProperty("operations", next);
    std::printf("%d kills, %d operations reported\n", rounds, next);
}

TEST(UserDataCrashTest, AStoreOfRandomBytesIsMovedAsideAndTheGameStartsWithDefaults) {
    test::TempDir dir;
    std::string bytes(32 * 1024, '\0');
    std::mt19937 random(7);
    for (char& c : bytes) c = static_cast<char>(random());
    std::ofstream(dir / "prefs.sqlite3", std::ios::binary) << bytes;

    LogCapture capture;
    UserData::Open(dir.Path());

    EXPECT_EQ(capture.Count(LogLevel::Error), 1);
    EXPECT_EQ(capture.Count(LogLevel::Error, (dir / "prefs.sqlite3.corrupt-").string()), 1);
    EXPECT_EQ(UserData::GetCurrentStage(), 1);
    EXPECT_EQ(UserData::GetStageStatus(1), 2);
    EXPECT_EQ(UserData::GetVibrate(), 1);
    UserData::SetStageStatus(2, 2);
    UserData::SetStore(nullptr);
    UserData::Open(dir.Path());
    EXPECT_EQ(UserData::GetStageStatus(2), 2);
    UserData::SetStore(nullptr);
    EXPECT_EQ(capture.Count(LogLevel::Error), 1);
}

}  // namespace
}  // namespace quorvale
