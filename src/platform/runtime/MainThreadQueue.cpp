/*
 * Collects callables under a mutex and runs them in posting order on whichever thread drains.
 */
#include "platform/runtime/MainThreadQueue.h"

namespace quorvale {

void MainThreadQueue::Post(std::function<void()> work) {
    std::lock_guard lock(_mutex);
    _work.push_back(std::move(work));
}

void MainThreadQueue::Drain() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard lock(_mutex);
        // Swapping the batch out lets the work run unlocked, so it may call Post itself.
        batch.swap(_work);
    }
    for (auto& work : batch) work();
}

bool MainThreadQueue::IsEmpty() const {
    std::lock_guard lock(_mutex);
    return _work.empty();
}

}  // namespace quorvale
