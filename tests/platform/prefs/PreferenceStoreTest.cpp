// The behaviour every preference store shares, run against each implementation.
#include "platform/prefs/MemoryPreferenceStore.h"
#include "platform/prefs/SqlitePreferenceStore.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>

namespace quorvale {
namespace {

struct StoreKind {
    const char* name;
    std::function<std::shared_ptr<PreferenceStore>(const test::TempDir&)> make;
};

class PreferenceStoreTest : public ::testing::TestWithParam<StoreKind> {
protected:
    test::TempDir dir;
    // Declared after dir on purpose: members are built in order and destroyed in reverse, so make
    // gets a folder that exists and the store is closed before the folder goes away.
    std::shared_ptr<PreferenceStore> store = GetParam().make(dir);
};

TEST_P(PreferenceStoreTest, AbsentKeyGivesTheDefault) {
    EXPECT_FALSE(store->HasKey("missing"));
    EXPECT_EQ(store->GetInt("missing", 7), 7);
    EXPECT_EQ(store->GetString("missing", "fallback"), "fallback");
}

TEST_P(PreferenceStoreTest, IntegersRoundTripOverTheWholeRange) {
    for (std::int32_t value : {0, 1, -1, 1500, std::numeric_limits<std::int32_t>::min(),
                               std::numeric_limits<std::int32_t>::max()}) {
        // 42 is not among the values tried, so a write that got lost reads back as 42 and fails,
        // even when the value written is 0.
        store->SetInt("n", value);
        store->Flush();
        EXPECT_EQ(store->GetInt("n", 42), value);
    }
}

TEST_P(PreferenceStoreTest, TextsRoundTripAndAnEmptyTextIsNotAbsent) {
    // The explicit length 3 keeps the zero byte inside "a\0b"; built from the literal alone, the
    // view would stop after "a". The empty text must come back as "" with HasKey true, not as
    // "fallback".
    for (std::string_view value : {std::string_view("plain"), std::string_view("h\xc3\xa9llo \xe2\x9c\x93"),
                                   std::string_view("a\0b", 3), std::string_view("")}) {
        store->SetString("t", value);
        store->Flush();
        EXPECT_TRUE(store->HasKey("t"));
        EXPECT_EQ(store->GetString("t", "fallback"), value);
    }
}

TEST_P(PreferenceStoreTest, AKeyHoldsOneValueOfOneKind) {
    store->SetInt("k", 3);
    store->SetString("k", "text");
    // The text replaced the integer, so an integer read gives its default -9, neither the old 3
    // nor a conversion of "text". The same holds in the other direction after the next SetInt.
    EXPECT_EQ(store->GetInt("k", -9), -9);
    EXPECT_EQ(store->GetString("k", "d"), "text");
    store->SetInt("k", 4);
    EXPECT_EQ(store->GetString("k", "d"), "d");
    EXPECT_EQ(store->GetInt("k", -9), 4);
}

TEST_P(PreferenceStoreTest, KeysAreMatchedExactlyWhateverTheyContain) {
    // Keys that would merge under case folding, trimming, wildcard matching or SQL built by
    // joining strings. Each stores its own index, so a merge shows: if "KEY" overwrote "key",
    // reading "key" would give 1 instead of 0.
    const std::vector<std::string> keys = {"key", "KEY", "key ", "", "it's", "x'); DROP TABLE prefs; --",
                                           "%", "_", "STAGE_STATUS_1", "STAGE_STATUS_10"};
    for (std::size_t i = 0; i < keys.size(); ++i) store->SetInt(keys[i], static_cast<std::int32_t>(i));
    store->Flush();
    for (std::size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(store->GetInt(keys[i], -1), static_cast<int>(i)) << keys[i];
    // A shared prefix of two stored keys is not itself a key.
    EXPECT_FALSE(store->HasKey("STAGE_STATUS_"));
}

TEST_P(PreferenceStoreTest, WritesInsideNestedBatchesAreReadBackAtOnce) {
    {
        PreferenceBatch outer(*store);
        store->SetInt("a", 1);
        {
            PreferenceBatch inner(*store);
            store->SetInt("b", 2);
            // A Flush inside open batches must not disturb what the store reads back, whether or
            // not the values have been committed yet.
            store->Flush();
            EXPECT_EQ(store->GetInt("a", 0), 1);
        }
        EXPECT_EQ(store->GetInt("b", 0), 2);
    }
    EXPECT_EQ(store->GetInt("a", 0) + store->GetInt("b", 0), 3);
}

INSTANTIATE_TEST_SUITE_P(
    Stores, PreferenceStoreTest,
    ::testing::Values(StoreKind{"Memory", [](const test::TempDir&) { return std::make_shared<MemoryPreferenceStore>(); }},
                      StoreKind{"Sqlite",
                                [](const test::TempDir& dir) {
                                    // Converts to the base pointer explicitly, so the lambda
                                    // returns the type that make is declared with.
                                    return std::shared_ptr<PreferenceStore>(
                                        SqlitePreferenceStore::Open(dir / "prefs.sqlite3"));
                                }}),
    [](const ::testing::TestParamInfo<StoreKind>& caseInfo) { return std::string(caseInfo.param.name); });

TEST(MemoryPreferenceStoreTest, WritesStayPendingUntilFlushOrTheOutermostBatchEnds) {
    MemoryPreferenceStore store;
    store.SetInt("a", 1);
    EXPECT_EQ(store.PendingWrites(), 1);
    store.Flush();
    EXPECT_EQ(store.PendingWrites(), 0);
    EXPECT_EQ(store.FlushCount(), 1);
    {
        PreferenceBatch outer(store);
        {
            PreferenceBatch inner(store);
            store.SetInt("b", 2);
            // Neither this Flush nor the end of the inner batch writes anything out while the
            // outer batch is open.
            store.Flush();
        }
        store.SetInt("c", 3);
        store.Flush();
        // "b" and "c" are both still waiting, which makes 2, and the count of flushes stays at the
        // 1 from before the batches.
        EXPECT_EQ(store.PendingWrites(), 2);
        EXPECT_EQ(store.FlushCount(), 1);
    }
    EXPECT_EQ(store.PendingWrites(), 0);
    // Closing the outer batch flushed both writes in one go, so the count rises by one, from 1 to
    // 2.
    EXPECT_EQ(store.FlushCount(), 2);
    // With nothing pending, a Flush is not counted.
    store.Flush();
    EXPECT_EQ(store.FlushCount(), 2);
}

}  // namespace
}  // namespace quorvale
