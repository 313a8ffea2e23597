#pragma once
// Runs the engine with no window on a virtual clock: every frame advances time by a fixed step.
#include <atomic>
#include <optional>

namespace quorvale {

class Engine;

class HeadlessRunner {
public:
    static constexpr float kDefaultFrameTime = 1.0f / 60.0f;

    explicit HeadlessRunner(Engine& engine, float frameTime = kDefaultFrameTime)
        : _engine(engine), _frameTime(frameTime) {}

    // Runs `frames` frames as fast as they compute. Returns the number run.
    int RunFrames(int frames);
    // Runs frames until stop becomes true, paced to real time at the frame step.
    int RunUntil(const std::atomic<bool>& stop);
    // Runs frames while keepGoing() is true, at most maxFrames; true when it became false.
    template <class Predicate>
    bool RunWhile(Predicate keepGoing, int maxFrames) {
        for (int i = 0; i < maxFrames; ++i) {
            if (!keepGoing()) return true;
            Step();
        }
        return !keepGoing();
    }
    void Step();
    float FrameTime() const { return _frameTime; }

private:
    Engine& _engine;
    float _frameTime;
};

}  // namespace quorvale
