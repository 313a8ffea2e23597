/*
 * Exercises the SQLite store through its file: what is committed and when, what becomes of a
 * damaged file, and what the store does when the file is locked or cannot be created. Each test
 * works in a temporary folder of its own and checks the result from outside, through a second
 * connection, the raw bytes on disk or the names left in the folder. Where error lines are
 * counted, the log capture starts before the Open under test, because opening is when damage and
 * locks are found.
 */
#include "platform/prefs/SqlitePreferenceStore.h"

#include "platform/log/Log.h"
#include "platform/prefs/SqliteProbe.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <set>

namespace quorvale {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string rather than failing, so callers may ask
// for one that does not exist.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    // The temporary stream is destroyed at the end of this statement, which closes the file, so
    // the bytes are written before the caller opens a store on it.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string RandomBytes(std::size_t count, unsigned seed) {
    std::mt19937 engine(seed);
    // Draws int because the standard does not allow char as the result type of this distribution.
    // A fixed seed makes a failure repeatable.
    std::uniform_int_distribution<int> byte(0, 255);
    std::string bytes(count, '\0');
    for (char& c : bytes) c = static_cast<char>(byte(engine));
    return bytes;
}

// Whether name is "prefs.sqlite3.corrupt-YYYYMMDD-HHMMSS", perhaps with "-n" after it.
bool IsAsideName(std::string_view name) {
    constexpr std::string_view prefix = "prefs.sqlite3.corrupt-";
    if (name.substr(0, prefix.size()) != prefix) return false;
    name.remove_prefix(prefix.size());
    // Consumes count digits from the front of name, or leaves name untouched and returns false, so
    // the calls below read the name from left to right. After the prefix, "12345678-123456-2"
    // passes as eight digits, a dash, six digits, a dash and a number.
    auto digits = [&name](std::size_t count) {
        if (name.size() < count) return false;
        for (std::size_t i = 0; i < count; ++i)
            if (name[i] < '0' || name[i] > '9') return false;
        name.remove_prefix(count);
        return true;
    };
    if (!digits(8) || name.empty() || name.front() != '-') return false;
    name.remove_prefix(1);
    if (!digits(6)) return false;
    if (name.empty()) return true;
    // A lone trailing dash has to be refused here, since digits(0) would accept the empty rest.
    if (name.front() != '-' || name.size() < 2) return false;
    name.remove_prefix(1);
    // All that remains must be digits, so a journal ending in "-wal" does not count as another
    // file moved aside.
    return digits(name.size());
}

// The files the store has moved aside in folder.
std::vector<fs::path> AsideFiles(const fs::path& folder) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder))
        if (IsAsideName(entry.path().filename().string())) found.push_back(entry.path());
    return found;
}

class SqlitePreferenceStoreTest : public ::testing::Test {
protected:
    test::TempDir dir;
    fs::path file = dir / "prefs.sqlite3";
};

TEST_F(SqlitePreferenceStoreTest, FlushedValuesSurviveReopening) {
    LogCapture capture;
    {
        auto store = SqlitePreferenceStore::Open(file);
        EXPECT_EQ(store->Path(), file);
        store->SetInt("CURRENT_STAGE", 17);
        store->SetString("NICKNAME", "Ada");
        store->Flush();
    }
    auto store = SqlitePreferenceStore::Open(file);
    EXPECT_EQ(store->GetInt("CURRENT_STAGE", 1), 17);
    EXPECT_EQ(store->GetString("NICKNAME", ""), "Ada");
    EXPECT_EQ(capture.Count(LogLevel::Error), 0);
    EXPECT_TRUE(AsideFiles(dir.Path()).empty());
}

TEST_F(SqlitePreferenceStoreTest, AWriteIsCommittedByFlush) {
    auto store = SqlitePreferenceStore::Open(file);
    test::SqliteProbe other(file);
    store->SetInt("SOUND", 1);
    // The probe also returns nothing when it cannot read the table, so the check after Flush, on
    // the same probe, shows that this one saw a missing row.
    EXPECT_EQ(other.Committed("SOUND"), std::nullopt);
    store->Flush();
    EXPECT_EQ(other.Committed("SOUND"), "1");
}

TEST_F(SqlitePreferenceStoreTest, NestedBatchesCommitTogetherWhenTheOutermostEnds) {
    auto store = SqlitePreferenceStore::Open(file);
    test::SqliteProbe other(file);
    {
        PreferenceBatch outer(*store);
        store->SetInt("STAGE_STATUS_1", 1);
        store->Flush();
        {
            PreferenceBatch inner(*store);
            store->SetInt("STAGE_STATUS_3", 2);
            store->Flush();
        }
        // Two explicit flushes and the end of the inner batch have passed by now, yet the other
        // connection sees neither row.
        EXPECT_EQ(other.Committed("STAGE_STATUS_1"), std::nullopt);
        EXPECT_EQ(other.Committed("STAGE_STATUS_3"), std::nullopt);
    }
    EXPECT_EQ(other.Committed("STAGE_STATUS_1"), "1");
    EXPECT_EQ(other.Committed("STAGE_STATUS_3"), "2");
}

TEST_F(SqlitePreferenceStoreTest, ClosingCommitsWhatWasNotFlushed) {
    // The store is a temporary, destroyed at the end of this statement, so it has closed before
    // the probe opens the file.
    SqlitePreferenceStore::Open(file)->SetInt("MUSIC", 1);
    EXPECT_EQ(test::SqliteProbe(file).Committed("MUSIC"), "1");
}

struct DamagedCase {
    const char* name;
    // Spoils the store at file; returns the bytes that should be found in the file moved aside.
    std::function<std::string(const fs::path& file)> damage;
};

// Takes WithParamInterface rather than TestWithParam, which would bring in a second
// ::testing::Test base beside the fixture's.
class DamagedStoreTest : public SqlitePreferenceStoreTest, public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedStoreTest, IsMovedAsideAndAFreshStoreStarts) {
    // Runs before the capture starts, because a case may open a store itself to build the file it
    // spoils.
    std::string oldBytes = GetParam().damage(file);

    LogCapture capture;
    auto store = SqlitePreferenceStore::Open(file);

    std::vector<fs::path> aside = AsideFiles(dir.Path());
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(capture.Count(LogLevel::Error), 1);
    // Together with the total above, this means the single error line is the one that names the
    // new path.
    EXPECT_EQ(capture.Count(LogLevel::Error, aside[0].string()), 1);
    if (fs::is_regular_file(aside[0])) {
        // Compared inside EXPECT_TRUE so that a mismatch does not print kilobytes of binary data.
        EXPECT_TRUE(ReadFile(aside[0]) == oldBytes);
    }

    EXPECT_EQ(store->Path(), file);
    EXPECT_FALSE(store->HasKey("old"));
    store->SetInt("new", 5);
    store->Flush();
    store.reset();
    test::SqliteProbe probe(file);
    EXPECT_EQ(probe.IntegrityCheck(), "ok");
    EXPECT_EQ(probe.Committed("new"), "5");
}

INSTANTIATE_TEST_SUITE_P(
    Damage, DamagedStoreTest,
    ::testing::Values(
        DamagedCase{"RandomBytes",
                    [](const fs::path& file) {
                        std::string bytes = RandomBytes(64 * 1024, 1);
                        WriteFile(file, bytes);
                        return bytes;
                    }},
        DamagedCase{"DamagedPages",
                    [](const fs::path& file) {
                        {
                            auto store = SqlitePreferenceStore::Open(file);
                            // The values alone take 2000 * 40 = 80000 bytes, so the file reaches
                            // well beyond the region spoiled below.
                            for (int i = 0; i < 2000; ++i)
                                store->SetString("old" + std::to_string(i), std::string(40, 'v'));
                            store->SetInt("old", 1);
                            store->Flush();
                        }
                        // Keep the header and the first page, spoil the b-tree pages after them.
                        std::string bytes = ReadFile(file);
                        std::string noise = RandomBytes(3 * 4096, 2);
                        // Replaces as many bytes as it inserts, offsets 4096 to 16383, so the file
                        // keeps its length and the later pages stay in place.
                        bytes.replace(4096, noise.size(), noise);
                        WriteFile(file, bytes);
                        return bytes;
                    }},
        DamagedCase{"NotAFile",
                    [](const fs::path& file) {
                        // A directory has no bytes to compare, so the empty string returned here
                        // is not checked.
                        fs::create_directory(file);
                        return std::string();
                    }}),
    [](const ::testing::TestParamInfo<DamagedCase>& caseInfo) { return std::string(caseInfo.param.name); });

TEST_F(SqlitePreferenceStoreTest, JournalFilesGoAsideWithTheirDatabase) {
    WriteFile(file, RandomBytes(8192, 3));
    WriteFile(fs::path(file.string() + "-wal"), "stale journal");

    auto store = SqlitePreferenceStore::Open(file);

    std::vector<fs::path> aside = AsideFiles(dir.Path());
    ASSERT_EQ(aside.size(), 1u);
    // The journal keeps its "-wal" ending after the database's new name, so the two still belong
    // together.
    EXPECT_EQ(ReadFile(fs::path(aside[0].string() + "-wal")), "stale journal");
    // SQLite finds a journal by its database's name, so a stale one must not stay beside the fresh
    // file. A new journal or none at all both pass.
    EXPECT_NE(ReadFile(fs::path(file.string() + "-wal")), "stale journal");
}

TEST_F(SqlitePreferenceStoreTest, AnEarlierFileMovedAsideIsNeverOverwritten) {
    // Take the plain names of this second and the next few, so the store must number its own.
    std::set<fs::path> taken;
    // Read before Open, so the stamps for now, now + 1 and now + 2 cover the second in which the
    // store picks its name.
    std::time_t now = std::time(nullptr);
    for (int ahead = 0; ahead < 3; ++ahead) {
        std::time_t when = now + ahead;
        std::tm local{};
        localtime_r(&when, &local);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
        fs::path name = file.string() + ".corrupt-" + stamp;
        WriteFile(name, "earlier");
        taken.insert(name);
    }
    std::string bytes = RandomBytes(4096, 4);
    WriteFile(file, bytes);

    LogCapture capture;
    SqlitePreferenceStore::Open(file);

    std::vector<fs::path> aside = AsideFiles(dir.Path());
    // Three earlier files plus the one the store has just moved: 4 in all, so none was replaced.
    ASSERT_EQ(aside.size(), taken.size() + 1);
    for (const fs::path& path : aside) {
        if (taken.count(path) != 0) {
            EXPECT_EQ(ReadFile(path), "earlier");
        } else {
            EXPECT_TRUE(ReadFile(path) == bytes);
            EXPECT_EQ(capture.Count(LogLevel::Error, path.string()), 1);
        }
    }
}

TEST_F(SqlitePreferenceStoreTest, AFileLockedByAnotherProcessIsLeftAlone) {
    {
        auto store = SqlitePreferenceStore::Open(file);
        store->SetInt("CURRENT_STAGE", 9);
        store->Flush();
    }
    {
        test::SqliteProbe holder(file);
        // In WAL mode BEGIN EXCLUSIVE alone still lets other connections read; the exclusive
        // locking mode shuts them out as well.
        ASSERT_TRUE(holder.Execute("PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; "
                                   "INSERT OR REPLACE INTO prefs VALUES ('held', 1)"));
        LogCapture capture;
        auto store = SqlitePreferenceStore::Open(file, std::chrono::milliseconds(50));
        // An empty path marks a store that lives in memory only.
        EXPECT_TRUE(store->Path().empty());
        EXPECT_EQ(capture.Count(LogLevel::Error, "locked"), 1);
        EXPECT_EQ(capture.Count(LogLevel::Error), 1);
        EXPECT_TRUE(AsideFiles(dir.Path()).empty());
    }
    // The holder has closed without committing, which drops its lock and its row. Reading 9 rather
    // than the default 1 shows that the file was left intact.
    EXPECT_EQ(SqlitePreferenceStore::Open(file)->GetInt("CURRENT_STAGE", 1), 9);
}

TEST_F(SqlitePreferenceStoreTest, AFolderThatCannotHoldTheFileLeavesAStoreInMemory) {
    // A plain file stands where the folder should be, so neither the folder nor a database inside
    // it can be created.
    WriteFile(dir / "plain", "a file, not a folder");
    LogCapture capture;

    auto store = SqlitePreferenceStore::Open(dir / "plain" / "prefs.sqlite3");

    EXPECT_TRUE(store->Path().empty());
    EXPECT_EQ(capture.Count(LogLevel::Error), 1);
    store->SetInt("SOUND", 1);
    store->Flush();
    EXPECT_EQ(store->GetInt("SOUND", 0), 1);
    EXPECT_EQ(ReadFile(dir / "plain"), "a file, not a folder");
}

}  // namespace
}  // namespace quorvale
