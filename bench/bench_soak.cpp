// Soak: 10,000 headless attempts of random stages with random moves in one process, each through
// the real game scene as a replay plays it (engine, scene, board, store opened and closed). The
// resident set is sampled every 1,000 attempts; it must stay flat, so a leak per attempt shows as
// a rising column.
//   bench_soak [ATTEMPTS] [SEED]
#include "app/lib/Paths.h"
#include "core/Stage.h"
#include "app/lib/Replay.h"
#include "platform/assets/AssetLoader.h"
#include "platform/log/Log.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>

#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace quorvale;

namespace {

// Resident set in MiB, from /proc/self/statm.
double ResidentMiB() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}  // namespace

int main(int argc, char** argv) {
    const int attempts = argc > 1 ? std::atoi(argv[1]) : 10000;
    const unsigned seed = argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : 1;
    constexpr int kSampleEvery = 1000;
    Log::SetQuiet(true);
    AssetLoader::SetRoot(FindAssetsFolder());

    // The store syncs every write; on a memory-backed folder that costs nothing, so the figures are the game's.
    std::error_code ec;
    std::string pattern = std::filesystem::is_directory("/dev/shm", ec) ? "/dev/shm/quorvale-soak-XXXXXX"
                                                                         : "/tmp/quorvale-soak-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) return 1;
    const std::filesystem::path data = std::filesystem::path(pattern) / "data";

    std::mt19937 random(seed);
    std::uniform_int_distribution<int> stage(1, STAGE_COUNT), length(1, 14), letter(0, 3), coin(0, 1);
    std::map<std::string, int> outcomes;
    std::vector<double> samples{ResidentMiB()};
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = CpuSeconds();
    std::printf("attempts  RSS (MiB)\n%8d  %9.1f\n", 0, samples.back());
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        ReplayOptions options;
        options.stage = stage(random);
        const int moves = length(random);
        for (int m = 0; m < moves; ++m) options.moves += "RLUD"[letter(random)];
        options.eager = coin(random) == 1;
        // Progress is kept across attempts, as a player's is.
        options.dataDir = data;
        const nlohmann::json report = RunReplay(options);
        ++outcomes[report.value("outcome", std::string("?"))];
        if (attempt % kSampleEvery == 0) {
            samples.push_back(ResidentMiB());
            std::printf("%8d  %9.1f\n", attempt, samples.back());
            std::fflush(stdout);
        }
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu = CpuSeconds() - cpuStart;
    std::error_code ignored;
    std::filesystem::remove_all(pattern, ignored);

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("outcomes:");
    for (const auto& [name, count] : outcomes) std::printf(" %s %d", name.c_str(), count);
    std::printf("\n%d attempts in %.1f s wall, %.1f s user+sys (%.2f ms each); peak RSS %.1f MiB\n", attempts, wall, cpu,
                1000.0 * wall / attempts, static_cast<double>(usage.ru_maxrss) / 1024.0);
    if (samples.size() >= 3) {
        // From the first sample after warm-up to the last: what the attempts in between kept.
        const double growth = samples.back() - samples[1];
        std::printf("RSS from attempt %d to %d: %+.1f MiB (%.1f KiB per attempt)\n", kSampleEvery,
                    kSampleEvery * static_cast<int>(samples.size() - 1), growth,
                    1024.0 * growth / (kSampleEvery * static_cast<double>(samples.size() - 2)));
    }
    return 0;
}
