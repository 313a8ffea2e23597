/*
 * Runs queued jobs on a fixed set of threads that share one mutex, a wake signal and an idle
 * signal. Jobs start in posting order, but with several threads they can overlap and finish in
 * another.
 */
#include "platform/runtime/WorkerThread.h"

namespace quorvale {

WorkerThread::WorkerThread(int threads) {
    for (int i = 0; i < threads; ++i) _threads.emplace_back([this] { Work(); });
}

WorkerThread::~WorkerThread() { Stop(); }

bool WorkerThread::Post(Job job) {
    {
        std::lock_guard lock(_mutex);
        if (_closing) return false;
        _jobs.push_back(std::move(job));
    }
    _wake.notify_one();
    return true;
}

std::size_t WorkerThread::Queued() const {
    std::lock_guard lock(_mutex);
    return _jobs.size();
}

void WorkerThread::Flush() {
    std::unique_lock lock(_mutex);
    _idle.wait(lock, [this] { return _jobs.empty() && _busy == 0; });
}

void WorkerThread::Stop(std::chrono::milliseconds grace) {
    {
        std::unique_lock lock(_mutex);
        if (_closing) return;
        _closing = true;
        _wake.notify_all();
        // Waiting releases the mutex, so workers keep taking jobs during the grace period.
        _idle.wait_for(lock, grace, [this] { return _jobs.empty() && _busy == 0; });
        _stop = true;
    }
    _wake.notify_all();
    for (std::thread& thread : _threads)
        if (thread.joinable()) thread.join();
}

void WorkerThread::Work() {
    std::unique_lock lock(_mutex);
    while (true) {
        // Closing alone does not end a worker; it leaves only once the queue is empty.
        _wake.wait(lock, [this] { return _closing || !_jobs.empty(); });
        if (_jobs.empty()) {
            // Closing with nothing left: the last thread out wakes whoever waits for idle.
            _idle.notify_all();
            return;
        }
        Job job = std::move(_jobs.front());
        _jobs.pop_front();
        // Counted before unlocking, so Flush does not mistake an empty queue for finished work.
        ++_busy;
        lock.unlock();
        job(_stop);
        lock.lock();
        --_busy;
        if (_jobs.empty() && _busy == 0) _idle.notify_all();
    }
}

}  // namespace quorvale
