// Cost of the stage-status sweep on a full preference store against one single durable write,
// both on the SQLite store in a folder under $TMPDIR, measured in the same run.
#include "progress/UserData.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include <stdlib.h>

namespace {

using quorvale::UserData;
namespace fs = std::filesystem;

fs::path g_folder;

// Fills the store with every key the game writes: each stage's status, stars and clear mark, the
// settings and counters, a year of per-day counters and the whole grid-keyed unlock table.
void FillStore() {
    quorvale::PreferenceStore& store = UserData::Store();
    quorvale::PreferenceBatch batch(store);
    for (int stage = 1; stage <= UserData::MAX_STAGE; ++stage) {
        store.SetInt("STAGE_STATUS_" + std::to_string(stage), stage == 1 ? 2 : 1);
        store.SetInt("STAGE_RATE_" + std::to_string(stage), 3);
        store.SetInt("STAGE_CLEAR_" + std::to_string(stage), 1);
    }
    for (const char* key : {UserData::SOUND, UserData::MUSIC, UserData::VIBRATE, UserData::NOTIFICATION,
                            UserData::REMOVE_ADS, UserData::SCORE, UserData::HIGHTSCORE, UserData::PLAY_COUNT,
                            UserData::WIN, UserData::LOSE, UserData::AVATAR, UserData::AVATAR_UPDATE,
                            UserData::DONT_SHOW_RATE_IT, UserData::CURRENT_STAGE})
        store.SetInt(key, 1);
    store.SetString(UserData::NICKNAME, "benchmark");
    for (int month = 1; month <= 12; ++month)
        for (int day = 1; day <= 31; ++day) {
            std::string date = std::to_string(day) + std::to_string(month) + "2025";
            store.SetInt(std::string(UserData::WIN_STREAK) + date, day);
            store.SetInt(std::string(UserData::LOSE_STREAK) + date, month);
        }
    for (int x = 0; x <= UserData::MAX_STAGE; ++x)
        for (int z = 0; z <= UserData::MAX_STAGE; ++z)
            store.SetInt("UNLOCK_STAGE_" + std::to_string(x) + "_" + std::to_string(z), 1);
}

// Opens a fresh, full store in its own folder for one benchmark.
void OpenFullStore(const std::string& name) {
    fs::path dataDir = g_folder / name;
    fs::remove_all(dataDir);
    UserData::Open(dataDir);
    FillStore();
}

void BM_SingleDurableWrite(benchmark::State& state) {
    OpenFullStore("single");
    int value = 0;
    for (auto _ : state) UserData::SetCurrentStage(1 + value++ % UserData::MAX_STAGE);
    UserData::SetStore(nullptr);
}
BENCHMARK(BM_SingleDurableWrite)->UseRealTime()->Unit(benchmark::kMicrosecond);

// Each call makes the next stage current, so the sweep lowers one stage and writes one.
void BM_SweepOnFullStore(benchmark::State& state) {
    OpenFullStore("sweep");
    int stage = 1;
    for (auto _ : state) {
        stage = stage % UserData::MAX_STAGE + 1;
        UserData::SetStageStatus(stage, 2);
    }
    UserData::SetStore(nullptr);
}
BENCHMARK(BM_SweepOnFullStore)->UseRealTime()->Unit(benchmark::kMicrosecond);

// Prints as the console reporter does and keeps each benchmark's mean real time per iteration.
class RecordingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations == 0) continue;
            Mean& mean = _means[run.run_name.function_name];
            mean.seconds += run.real_accumulated_time / static_cast<double>(run.iterations);
            ++mean.count;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Mean seconds per iteration of the named benchmark; negative when it did not run.
    double SecondsPerIteration(const std::string& name) const {
        auto found = _means.find(name);
        return found == _means.end() ? -1.0 : found->second.seconds / found->second.count;
    }

private:
    struct Mean {
        double seconds = 0.0;
        int count = 0;
    };
    std::map<std::string, Mean> _means;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    std::string pattern = (fs::temp_directory_path() / "quorvale-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        std::fprintf(stderr, "could not create a folder under %s\n", fs::temp_directory_path().c_str());
        return 1;
    }
    g_folder = pattern;
    std::printf("store folder: %s\n", g_folder.c_str());

    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::error_code ignored;
    fs::remove_all(g_folder, ignored);

    double single = reporter.SecondsPerIteration("BM_SingleDurableWrite");
    double sweep = reporter.SecondsPerIteration("BM_SweepOnFullStore");
    if (single <= 0.0 || sweep <= 0.0) return 0;
    double ratio = sweep / single;
    std::printf("single durable write: %.1f us\n", single * 1e6);
    std::printf("SetStageStatus(n, 2) on a full store: %.1f us\n", sweep * 1e6);
    std::printf("sweep / single write: %.2f (target at most 3.00: %s)\n", ratio, ratio <= 3.0 ? "met" : "missed");
    return 0;
}
