#pragma once
// Work finished on other threads, handed to the main thread and run there once per frame.
#include <functional>
#include <mutex>
#include <vector>

namespace quorvale {

class MainThreadQueue {
public:
    // Safe from any thread.
    void Post(std::function<void()> work);
    // Runs everything posted so far, in order; work posted while draining waits for the next drain.
    void Drain();
    bool IsEmpty() const;

private:
    mutable std::mutex _mutex;
    std::vector<std::function<void()>> _work;
};

}  // namespace quorvale
