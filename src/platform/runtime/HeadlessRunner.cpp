/*
 * Drives the engine from a plain loop, giving every frame the same fixed time step, either flat
 * out or paced by the steady clock.
 */
#include "platform/runtime/HeadlessRunner.h"

#include "platform/runtime/Engine.h"

#include <chrono>
#include <thread>

namespace quorvale {

void HeadlessRunner::Step() { _engine.Frame(_frameTime); }

int HeadlessRunner::RunFrames(int frames) {
    for (int i = 0; i < frames; ++i) Step();
    return frames < 0 ? 0 : frames;
}

int HeadlessRunner::RunUntil(const std::atomic<bool>& stop) {
    using Clock = std::chrono::steady_clock;
    const auto step = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(_frameTime));
    auto next = Clock::now();
    int frames = 0;
    while (!stop.load()) {
        Step();
        ++frames;
        // The deadline moves by whole steps instead of restarting from now, so after a slow frame
        // the next ones run without sleeping until caught up.
        next += step;
        std::this_thread::sleep_until(next);
    }
    return frames;
}

}  // namespace quorvale
