#pragma once
// Background threads that run posted jobs in order, each job handed a stop flag. Stopping lets
// what is queued run for a short grace period, then raises the flag, so a job that waits on the
// network or a timer ends early, and the jobs still queued run with it raised (they skip their
// slow part); then the threads are joined. One helper for every worker of the engine layer (the
// HTTP client, the ad network, the analytics writer), so none of them can hold the game open.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace quorvale {

class WorkerThread {
public:
    using Job = std::function<void(const std::atomic<bool>& stop)>;

    explicit WorkerThread(int threads = 1);
    // Stop() with no grace.
    ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Queues a job; false (and the job is dropped) once stopping has begun.
    bool Post(Job job);
    // Jobs queued and not yet started.
    std::size_t Queued() const;
    // Blocks until every job posted so far has run.
    void Flush();
    // Waits at most `grace` for the queue to run empty, raises the stop flag, runs what is left with
    // it raised and joins the threads. Later calls do nothing.
    void Stop(std::chrono::milliseconds grace = std::chrono::milliseconds(0));
    // Raised by Stop once the grace period is over.
    const std::atomic<bool>& StopFlag() const { return _stop; }

private:
    void Work();

    mutable std::mutex _mutex;
    std::condition_variable _wake;
    std::condition_variable _idle;
    std::deque<Job> _jobs;
    int _busy = 0;
    bool _closing = false;
    std::atomic<bool> _stop{false};
    std::vector<std::thread> _threads;
};

}  // namespace quorvale
