// The worker helper's stop: jobs queued before it all run, a job waiting on the network (here, on
// the stop flag) is cut when the grace period ends, and nothing is taken once stopping has begun.
#include "platform/runtime/WorkerThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace quorvale {
namespace {

using Clock = std::chrono::steady_clock;

TEST(WorkerThread, StoppingRunsWhatIsQueuedAndCutsAWaitingJobAfterTheGrace) {
    std::atomic<int> ran{0}, ranStopped{0};
    std::atomic<bool> waiting{false};
    Clock::time_point stopping;
    WorkerThread worker;
    worker.Post([&](const std::atomic<bool>& stop) {
        waiting = true;
        while (!stop) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    for (int i = 0; i < 50; ++i)
        worker.Post([&](const std::atomic<bool>& stop) {
            ++ran;
            if (stop) ++ranStopped;
        });
    while (!waiting) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    stopping = Clock::now();
    worker.Stop(std::chrono::milliseconds(100));
    const auto took = Clock::now() - stopping;
    EXPECT_EQ(ran.load(), 50) << "a job queued before the stop was dropped";
    EXPECT_EQ(ranStopped.load(), 50) << "the jobs after the cut run with the flag raised";
    EXPECT_GE(took, std::chrono::milliseconds(100));
    EXPECT_LT(took, std::chrono::milliseconds(400));
    EXPECT_FALSE(worker.Post([](const std::atomic<bool>&) {}));
}

TEST(WorkerThread, AQueueThatEmptiesWithinTheGraceNeverSeesTheFlag) {
    std::atomic<int> stopped{0};
    WorkerThread worker(2);
    for (int i = 0; i < 20; ++i)
        worker.Post([&](const std::atomic<bool>& stop) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            if (stop) ++stopped;
        });
    worker.Stop(std::chrono::seconds(5));
    EXPECT_EQ(stopped.load(), 0);
}

}  // namespace
}  // namespace quorvale
