// The store against a hostile machine: paths that cannot be looked at, files it may not read or
// write, a full disk, another copy of the game holding the lock, copies racing to set a damaged file
// aside, and layouts it did not write. Only a damaged file is ever moved; progress is never lost.
#include "platform/prefs/SqlitePreferenceStore.h"

#include "platform/log/Log.h"
#include "platform/prefs/SqliteProbe.h"
#include "support/Child.h"
#include "support/SmallDisk.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <random>

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quorvale {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The names of the files the store has moved aside in folder.
std::vector<std::string> StoreAsideFiles(const fs::path& folder) {
    std::vector<std::string> found;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.find(".corrupt-") != std::string::npos && name.find("-wal") == std::string::npos &&
            name.find("-shm") == std::string::npos)
            found.push_back(name);
    }
    return found;
}

void MakeStore(const fs::path& file, int currentStage) {
    fs::create_directories(file.parent_path());
    auto store = SqlitePreferenceStore::Open(file);
    store->SetInt("CURRENT_STAGE", currentStage);
    store->SetString("NICKNAME", "Ada");
    store->Flush();
}

std::optional<std::string> Committed(const fs::path& file, const char* key) { return test::SqliteProbe(file).Committed(key); }

// What a child saw of a store that could not be used: it must be in memory, say why in one line,
// and keep what is written to it for the rest of the run.
std::string CheckPlaysOnInMemory(const fs::path& file, std::optional<int> expectedStage) {
    LogCapture capture;
    auto store = SqlitePreferenceStore::Open(file);
    if (!store->Path().empty()) return "the store was used from the file";
    if (capture.Count(LogLevel::Error) != 1) return "error lines: " + std::to_string(capture.Count(LogLevel::Error));
    if (expectedStage && store->GetInt("CURRENT_STAGE", 1) != *expectedStage)
        return "the file's progress is not read: stage " + std::to_string(store->GetInt("CURRENT_STAGE", 1));
    store->SetInt("CURRENT_STAGE", 5);
    store->Flush();
    if (store->GetInt("CURRENT_STAGE", 1) != 5) return "a write is not kept in memory";
    if (capture.Count(LogLevel::Error) != 1) return "writing logged more lines";
    return "";
}

struct UnusableCase {
    const char* name;
    // Makes the store at `file` in `dir` unusable; returns the store path to open.
    std::function<fs::path(const fs::path& dir)> spoil;
    // Puts things back so the parent can look at the file again.
    std::function<void(const fs::path& dir)> restore;
    // The stage the store shows while the file is unusable, when it can still be read.
    std::optional<int> readable;
    // Whether this needs a user that file modes apply to.
    bool needsModes = false;
};

class UnusableStoreTest : public ::testing::TestWithParam<UnusableCase> {};

TEST_P(UnusableStoreTest, IsLeftWhereItIsAndTheGamePlaysOnInMemory) {
    const UnusableCase& c = GetParam();
    test::TempDir dir;
    MakeStore(dir / "data" / "prefs.sqlite3", 7);
    const fs::path open = c.spoil(dir.Path());
    test::GiveToNobody(dir.Path());

    // In a child: a hang is a failure, and file modes hold for it even when the tests run as root.
    const test::ChildOutcome outcome =
        test::RunInChild([&] { return CheckPlaysOnInMemory(open, c.readable); }, c.needsModes);
    ASSERT_TRUE(outcome.finished) << "opening the store hung";
    EXPECT_EQ(outcome.failure, "");

    c.restore(dir.Path());
    EXPECT_TRUE(StoreAsideFiles(dir / "data").empty()) << "a sound store was moved aside";
    LogCapture capture;
    auto store = SqlitePreferenceStore::Open(dir / "data" / "prefs.sqlite3");
    EXPECT_EQ(capture.Count(LogLevel::Error), 0);
    EXPECT_EQ(store->GetInt("CURRENT_STAGE", 1), 7) << "the progress in the file was lost";
    EXPECT_EQ(store->GetString("NICKNAME", ""), "Ada");
}

void Nothing(const fs::path&) {}
void Chmod(const fs::path& path, fs::perms perms) { fs::permissions(path, perms); }

INSTANTIATE_TEST_SUITE_P(
    Cases, UnusableStoreTest,
    ::testing::Values(
        UnusableCase{"SymlinkLoopAsTheFolder",
                     [](const fs::path& dir) {
                         fs::create_directory_symlink(dir / "loop", dir / "loop");
                         return dir / "loop" / "prefs.sqlite3";
                     },
                     Nothing, std::nullopt},
        UnusableCase{"SymlinkLoopAsTheFile",
                     [](const fs::path& dir) {
                         fs::create_symlink(dir / "other" / "prefs.sqlite3", dir / "other-link");
                         fs::create_directory(dir / "other");
                         fs::create_symlink(dir / "other-link", dir / "other" / "prefs.sqlite3");
                         return dir / "other" / "prefs.sqlite3";
                     },
                     Nothing, std::nullopt},
        UnusableCase{"NameTooLong",
                     [](const fs::path& dir) { return dir / std::string(300, 'n') / "prefs.sqlite3"; }, Nothing,
                     std::nullopt},
        UnusableCase{"UnsearchableParent",
                     [](const fs::path& dir) {
                         Chmod(dir / "data", fs::perms::none);
                         return dir / "data" / "prefs.sqlite3";
                     },
                     [](const fs::path& dir) { Chmod(dir / "data", fs::perms::owner_all); }, std::nullopt, true},
        UnusableCase{"UnreadableFile",
                     [](const fs::path& dir) {
                         Chmod(dir / "data" / "prefs.sqlite3", fs::perms::none);
                         return dir / "data" / "prefs.sqlite3";
                     },
                     [](const fs::path& dir) {
                         Chmod(dir / "data" / "prefs.sqlite3", fs::perms::owner_read | fs::perms::owner_write);
                     },
                     std::nullopt, true},
        UnusableCase{"ReadOnlyFileInAWritableFolder",
                     [](const fs::path& dir) {
                         Chmod(dir / "data" / "prefs.sqlite3", fs::perms::owner_read);
                         return dir / "data" / "prefs.sqlite3";
                     },
                     [](const fs::path& dir) {
                         Chmod(dir / "data" / "prefs.sqlite3", fs::perms::owner_read | fs::perms::owner_write);
                     },
                     7, true},
        UnusableCase{"WrittenByANewerVersion",
                     [](const fs::path& dir) {
                         test::SqliteProbe(dir / "data" / "prefs.sqlite3").Execute("PRAGMA user_version = 9");
                         return dir / "data" / "prefs.sqlite3";
                     },
                     [](const fs::path& dir) {
                         test::SqliteProbe(dir / "data" / "prefs.sqlite3").Execute("PRAGMA user_version = 1");
                     },
                     std::nullopt}),
    [](const ::testing::TestParamInfo<UnusableCase>& caseInfo) { return std::string(caseInfo.param.name); });

// A small filesystem of its own, filled to the last block; needs root to mount.
class FullDiskTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!test::RunningAsRoot()) GTEST_SKIP() << "mounting a small tmpfs to fill needs root; skipped";
        fs::create_directory(dir / "mnt");
        if (mount("tmpfs", (dir / "mnt").c_str(), "tmpfs", 0, "size=512k") != 0)
            GTEST_SKIP() << "cannot mount a tmpfs here (" << std::strerror(errno) << "); skipped";
        mounted = true;
    }
    void TearDown() override {
        if (mounted) umount2((dir / "mnt").c_str(), MNT_DETACH);
    }
    void Fill() {
        std::ofstream filler(dir / "mnt" / "filler", std::ios::binary);
        const std::string block(4096, 'x');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) && filler.flush()) {
        }
    }
    void Free() { fs::remove(dir / "mnt" / "filler"); }

    test::TempDir dir;
    bool mounted = false;
};

TEST_F(FullDiskTest, NeitherOpeningNorWritingMovesTheStoreAsideAndTheWritesAreSavedOnceThereIsRoom) {
    const fs::path file = dir / "mnt" / "prefs.sqlite3";
    MakeStore(file, 7);
    Fill();
    {
        LogCapture capture;
        auto store = SqlitePreferenceStore::Open(file);
        EXPECT_EQ(store->GetInt("CURRENT_STAGE", 1), 7);
        for (int i = 0; i < 200; ++i) store->SetString("filler-" + std::to_string(i), std::string(200, 'f'));
        store->SetInt("CURRENT_STAGE", 8);
        store->Flush();
        store->SetInt("SOUND", 1);
        store->Flush();
        EXPECT_EQ(store->GetInt("CURRENT_STAGE", 1), 8);
        EXPECT_EQ(store->GetInt("SOUND", 0), 1);
        EXPECT_EQ(capture.Count(LogLevel::Error), 1) << "one line says why progress is not kept";
        EXPECT_TRUE(StoreAsideFiles(dir / "mnt").empty());
        if (!store->Path().empty()) {
            // The file opened: the writes wait in memory and go once there is room.
            EXPECT_GT(store->UnsavedWrites(), 0u);
            Free();
            store->SetInt("MUSIC", 1);
            store->Flush();
            EXPECT_EQ(store->UnsavedWrites(), 0u);
        } else {
            Free();
        }
    }
    EXPECT_TRUE(StoreAsideFiles(dir / "mnt").empty());
    LogCapture capture;
    auto store = SqlitePreferenceStore::Open(file);
    EXPECT_EQ(capture.Count(LogLevel::Error), 0);
    EXPECT_GE(store->GetInt("CURRENT_STAGE", 1), 7) << "the progress in the file was lost";
    EXPECT_EQ(store->GetString("NICKNAME", ""), "Ada");
}

// A 200 KB data folder and a store written clear after clear: the journal is emptied after every
// commit, so it never takes the room the next commit needs (it grew to 135 KB and the last clears
// were lost), and everything is in the file when the store closes.
TEST(SmallDiskTest, A200KbFolderKeepsEveryClear) {
    test::SmallDisk disk(200 * 1024);
    if (!disk.IsMounted()) GTEST_SKIP() << disk.Why();
    const fs::path file = disk / "prefs.sqlite3";
    LogCapture capture;
    std::uintmax_t largestJournal = 0;
    {
        auto store = SqlitePreferenceStore::Open(file);
        ASSERT_EQ(store->Path(), file);
        for (int stage = 1; stage <= 82; ++stage) {
            {
                PreferenceBatch clear(*store);
                for (int key = 0; key < 14; ++key)
                    store->SetInt("STAGE_" + std::to_string(stage) + "_" + std::to_string(key), stage * 100 + key);
            }
            std::error_code ec;
            largestJournal = std::max(largestJournal, fs::file_size(fs::path(file.string() + "-wal"), ec));
        }
        EXPECT_EQ(store->UnsavedWrites(), 0u);
    }
    EXPECT_EQ(capture.Count(LogLevel::Error), 0) << capture.Lines().front().text;
    EXPECT_LE(largestJournal, 64u * 1024);
    auto reopened = SqlitePreferenceStore::Open(file);
    for (int stage = 1; stage <= 82; ++stage)
        EXPECT_EQ(reopened->GetInt("STAGE_" + std::to_string(stage) + "_13", 0), stage * 100 + 13) << stage;
}

TEST(HeldWriteLockTest, NoCallWaitsLongAndTheWritesAreSavedWhenTheLockGoes) {
    test::TempDir dir;
    const fs::path file = dir / "prefs.sqlite3";
    MakeStore(file, 4);
    test::SqliteProbe other(file);
    ASSERT_TRUE(other.Execute("BEGIN IMMEDIATE; INSERT OR REPLACE INTO prefs VALUES ('OTHER', 1)"));

    LogCapture capture;
    // A second copy opens while the first holds the write lock, and plays.
    auto store = SqlitePreferenceStore::Open(file);
    ASSERT_EQ(store->Path(), file);
    EXPECT_EQ(store->GetInt("CURRENT_STAGE", 1), 4);
    for (int round = 0; round < 6; ++round) {
        PreferenceBatch clear(*store);
        store->SetInt("STAGE_CLEAR_4", 1);
        store->SetInt("STAGE_RATE_4", 3);
        store->SetInt("CURRENT_STAGE", 5 + round);
        store->Flush();
    }
    EXPECT_LT(store->LongestCall(), 50ms) << "a call blocked a frame for "
                                          << std::chrono::duration<double, std::milli>(store->LongestCall()).count()
                                          << " ms";
    EXPECT_EQ(store->GetInt("CURRENT_STAGE", 1), 10);
    EXPECT_GT(store->UnsavedWrites(), 0u);
    EXPECT_EQ(capture.Count(LogLevel::Error), 1);
    EXPECT_EQ(capture.Count(LogLevel::Error, "another copy"), 1);

    ASSERT_TRUE(other.Execute("COMMIT"));
    store->SetInt("SOUND", 1);
    store->Flush();
    EXPECT_EQ(store->UnsavedWrites(), 0u);
    EXPECT_EQ(other.Committed("CURRENT_STAGE"), "10");
    EXPECT_EQ(other.Committed("STAGE_CLEAR_4"), "1");
    EXPECT_EQ(other.Committed("OTHER"), "1");
    EXPECT_LT(store->LongestCall(), 50ms);
}

TEST(HeldWriteLockTest, WritesStillHeldWhenTheStoreClosesAreSavedThen) {
    test::TempDir dir;
    const fs::path file = dir / "prefs.sqlite3";
    MakeStore(file, 4);
    auto store = SqlitePreferenceStore::Open(file);
    {
        test::SqliteProbe other(file);
        ASSERT_TRUE(other.Execute("BEGIN IMMEDIATE; INSERT OR REPLACE INTO prefs VALUES ('OTHER', 1)"));
        store->SetInt("CURRENT_STAGE", 6);
        store->Flush();
        EXPECT_EQ(store->UnsavedWrites(), 1u);
        ASSERT_TRUE(other.Execute("COMMIT"));
    }
    store.reset();
    EXPECT_EQ(Committed(file, "CURRENT_STAGE"), "6");
}

TEST(RacingCopiesTest, ExactlyOneCopySetsADamagedStoreAsideAndNoCopyLosesItsWrites) {
    constexpr int kCopies = 6;
    constexpr int kRounds = 8;
    for (int round = 0; round < kRounds; ++round) {
        test::TempDir dir;
        const fs::path file = dir / "prefs.sqlite3";
        std::string bytes(16 * 1024, '\0');
        std::mt19937 random(static_cast<unsigned>(round));
        for (char& c : bytes) c = static_cast<char>(random());
        std::ofstream(file, std::ios::binary) << bytes;

        int gate[2];
        ASSERT_EQ(pipe(gate), 0);
        std::vector<pid_t> children;
        for (int copy = 0; copy < kCopies; ++copy) {
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                close(gate[1]);
                char go;
                // Every copy starts when the gate closes.
                (void)read(gate[0], &go, 1);
                Log::SetQuiet(true);
                auto store = SqlitePreferenceStore::Open(file);
                store->SetInt("copy-" + std::to_string(copy), copy);
                store->Flush();
                // A commit that met another copy's lock is made again when the store closes.
                const bool onDisk = !store->Path().empty();
                store.reset();
                _exit(onDisk ? 0 : 3);
            }
            children.push_back(child);
        }
        close(gate[0]);
        close(gate[1]);
        for (pid_t child : children) {
            int status = 0;
            waitpid(child, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "round " << round << ": a copy kept to memory";
        }
        EXPECT_EQ(StoreAsideFiles(dir.Path()).size(), 1u) << "round " << round;
        test::SqliteProbe probe(file);
        for (int copy = 0; copy < kCopies; ++copy)
            EXPECT_EQ(probe.Committed(("copy-" + std::to_string(copy)).c_str()), std::to_string(copy))
                << "round " << round << ": the write of copy " << copy << " was lost";
        if (HasFailure()) return;
    }
}

struct LayoutCase {
    const char* name;
    const char* sql;
    // The stage read back, and whether the file is set aside as not being a store.
    int stage;
    bool setAside;
};

class LayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutTest, IsBroughtToTheCurrentLayoutOrSetAside) {
    const LayoutCase& c = GetParam();
    test::TempDir dir;
    const fs::path file = dir / "prefs.sqlite3";
    ASSERT_TRUE(test::SqliteProbe::Create(file).Execute(c.sql));

    LogCapture capture;
    {
        auto store = SqlitePreferenceStore::Open(file);
        EXPECT_EQ(store->Path(), file);
        EXPECT_EQ(store->GetInt("CURRENT_STAGE", 1), c.stage);
        EXPECT_EQ(StoreAsideFiles(dir.Path()).size(), c.setAside ? 1u : 0u);
        EXPECT_EQ(capture.Count(LogLevel::Error), c.setAside ? 1 : 0);
        store->SetInt("CURRENT_STAGE", 12);
        store->Flush();
    }
    test::SqliteProbe probe(file);
    EXPECT_EQ(probe.Value("PRAGMA user_version"), std::to_string(SqlitePreferenceStore::SCHEMA_VERSION));
    EXPECT_EQ(probe.Value("SELECT count(*) FROM prefs WHERE key = 'CURRENT_STAGE'"), "1");
    EXPECT_EQ(SqlitePreferenceStore::Open(file)->GetInt("CURRENT_STAGE", 1), 12) << "progress does not advance";
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, LayoutTest,
    ::testing::Values(
        // The layout every store had before the version was kept.
        LayoutCase{"TodaysLayout",
                   "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID;"
                   "INSERT INTO prefs VALUES ('CURRENT_STAGE', 5), ('NICKNAME', 'Ada')",
                   5, false},
        LayoutCase{"NoPrimaryKey",
                   "CREATE TABLE prefs (key, value);"
                   "INSERT INTO prefs VALUES ('CURRENT_STAGE', 3), ('CURRENT_STAGE', 5), ('NICKNAME', 'Ada')",
                   5, false},
        LayoutCase{"NoPreferenceTable", "CREATE TABLE scores (name, points); INSERT INTO scores VALUES ('a', 1)", 1,
                   true},
        LayoutCase{"PreferenceTableOfAnotherShape", "CREATE TABLE prefs (name, points)", 1, true},
        // Code in the file: a trigger whose query never ends (it hung the game at its first write),
        // one that grows the file at every write, a view, and a table of someone else's.
        LayoutCase{"RecursiveTrigger",
                   "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID;"
                   "INSERT INTO prefs VALUES ('CURRENT_STAGE', 5);"
                   "CREATE TRIGGER forever AFTER INSERT ON prefs BEGIN "
                   "INSERT INTO prefs WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) "
                   "SELECT 'k', x FROM c WHERE x < 0; END; PRAGMA user_version = 1",
                   1, true},
        LayoutCase{"GrowingTrigger",
                   "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID;"
                   "CREATE TRIGGER grow AFTER INSERT ON prefs BEGIN "
                   "INSERT OR REPLACE INTO prefs VALUES ('pad' || random(), randomblob(1000000)); END",
                   1, true},
        LayoutCase{"View",
                   "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID;"
                   "CREATE VIEW everything AS SELECT * FROM prefs",
                   1, true},
        LayoutCase{"ForeignTable",
                   "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID;"
                   "CREATE TABLE scores (name, points)",
                   1, true}),
    [](const ::testing::TestParamInfo<LayoutCase>& caseInfo) { return std::string(caseInfo.param.name); });

}  // namespace
}  // namespace quorvale
