// A clear killed at any moment leaves its progress whole or absent: the clear mark, the stars and
// the next stage made current are saved together. A child clears a stage on a real store file and
// kills itself right after its k-th commit, for every k the clear can reach.
#include "game/GameHarness.h"
#include "platform/log/Log.h"
#include "platform/prefs/SqlitePreferenceStore.h"
#include "progress/UserData.h"
#include "puzzle/GameController.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quorvale::test {
namespace {

// Passes every call on, and ends the process by SIGKILL just after the k-th write became durable.
class KillAfterCommits : public PreferenceStore {
public:
    KillAfterCommits(std::shared_ptr<PreferenceStore> inner, int k) : _inner(std::move(inner)), _left(k) {}
    std::int32_t GetInt(std::string_view key, std::int32_t value) override { return _inner->GetInt(key, value); }
    void SetInt(std::string_view key, std::int32_t value) override { _inner->SetInt(key, value); }
    std::string GetString(std::string_view key, std::string_view value) override { return _inner->GetString(key, value); }
    void SetString(std::string_view key, std::string_view value) override { _inner->SetString(key, value); }
    bool HasKey(std::string_view key) override { return _inner->HasKey(key); }
    void Flush() override {
        _inner->Flush();
        if (_depth == 0) Committed();
    }
    void BeginBatch() override {
        ++_depth;
        _inner->BeginBatch();
    }
    void EndBatch() override {
        _inner->EndBatch();
        if (--_depth == 0) Committed();
    }

private:
    void Committed() {
        if (--_left == 0) kill(getpid(), SIGKILL);
    }
    std::shared_ptr<PreferenceStore> _inner;
    int _left;
    int _depth = 0;
};

const std::vector<std::string> kTwoCoins = {
    "#######",
    "#S.C.C.#",
    "########",
};

// Clears stage 2 in a child that dies after its k-th commit; true when it was killed.
bool ClearAndDie(const std::filesystem::path& file, int k) {
    const pid_t child = fork();
    if (child == 0) {
        Log::SetQuiet(true);
        {
            GameHarness h;
            auto store = SqlitePreferenceStore::Open(file);
            UserData::SetStore(store);
            h.Load(kTwoCoins, 2);
            UserData::SetStore(std::make_shared<KillAfterCommits>(store, k));
            h.Swipe('R');
            for (int frame = 0; frame < 600 && !h.Game().IsGameClear(); ++frame) h.Step();
            h.RunSeconds(0.2f);
        }
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

TEST(ClearCrashTest, AKillDuringAClearLeavesItWholeOrAbsent) {
    int killed = 0;
    for (int k = 1; k <= 8; ++k) {
        TempDir dir;
        const auto file = dir / "prefs.sqlite3";
        if (ClearAndDie(file, k)) ++killed;
        UserData::SetStore(SqlitePreferenceStore::Open(file));
        const bool cleared = UserData::GetStageIsClear(2) == 1;
        SCOPED_TRACE("killed after commit " + std::to_string(k) + (cleared ? ", cleared" : ", not cleared"));
        if (cleared) {
            EXPECT_EQ(UserData::GetCurrentStage(), 3);
            EXPECT_EQ(UserData::GetStageStatus(3), 2);
            EXPECT_EQ(UserData::GetStageStatus(2), 1);
        } else {
            EXPECT_EQ(UserData::GetCurrentStage(), 2);
            EXPECT_EQ(UserData::GetStageStatus(2), 2);
            EXPECT_EQ(UserData::GetStageStatus(3), 0);
        }
        UserData::SetStore(nullptr);
    }
    EXPECT_GE(killed, 1) << "the clear never committed";
}

}  // namespace
}  // namespace quorvale::test
