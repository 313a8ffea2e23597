/*
 * Steps coroutines by hand in frames of a sixtieth of a second and compares what they log with an
 * expected list of "name@frame" strings. The frame counter starts at 0 and goes up before each
 * update, so work done inside Start is stamped with the current frame and work done in the next
 * update with the one after it. The tween scheduler is updated ahead of the runner, which fixes
 * the order of events that share a frame. Routines borrow the fixture and test locals by pointer
 * or reference, so those have to stay alive while a routine can still run.
 */
#include "platform/timing/Routine.h"

#include "platform/log/Log.h"
#include "platform/timing/TweenScheduler.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace quorvale {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Sets a flag when destroyed: shows that a coroutine frame (and its locals) went away.
struct DestroyFlag {
    // Borrowed: the bool has to outlive the coroutine frame. The fixture's runner is destroyed
    // after the test body has returned, so a frame left to it would write to a dead local.
    bool* destroyed;
    ~DestroyFlag() { *destroyed = true; }
};

class RoutineTest : public testing::Test {
protected:
    void RunFrames(int frames) {
        for (int i = 0; i < frames; ++i) {
            ++frame;
            scheduler.Update(kFrame);
            runner.Update(kFrame);
        }
    }
    void Mark(const std::string& name) { events.push_back(name + "@" + std::to_string(frame)); }

    // The vector is taken by value so that the coroutine frame holds its own copy. A reference to
    // the caller's temporary list would dangle after the first suspension.
    Routine WaitSeconds(std::vector<float> waits) {
        Mark("begin");
        for (float seconds : waits) {
            co_await Seconds(seconds);
            Mark("woke");
        }
    }

    int frame = 0;
    std::vector<std::string> events;
    TweenScheduler scheduler;
    // Last, so routines still held are destroyed before what they refer to.
    RoutineRunner runner;
};

TEST_F(RoutineTest, SecondsResumesOnTheSameClockAsTweens) {
    float value = 0.0f;
    scheduler
        .TweenFloat(
            &value, [&] { return value; }, [&](float v) { value = v; }, 1.0f, 0.5f)
        .OnComplete([this] { Mark("tween"); });
    runner.Start(WaitSeconds({0.5f}));
    // Runs at once up to its first co_await.
    EXPECT_EQ(events, std::vector<std::string>{"begin@0"});
    // Half a second is 30 frames. The other ten would show a late or repeated event.
    RunFrames(40);
    EXPECT_EQ(events, (std::vector<std::string>{"begin@0", "tween@30", "woke@30"}));
}

TEST_F(RoutineTest, ConsecutiveWaitsAddUpWithoutDrift) {
    // Waits of a frame and a half: each one counts from where the last one was due, not from the
    // frame that noticed it.
    runner.Start(WaitSeconds({0.025f, 0.025f, 0.025f, 0.025f, 0.4f}));
    // In frames the due times are 1.5, 3, 4.5, 6 and 6 + 24 = 30, each noticed at the next whole
    // frame. Counting from the frame that noticed would give 2, 4, 6, 8 and 32 instead.
    RunFrames(40);
    EXPECT_EQ(events,
              (std::vector<std::string>{"begin@0", "woke@2", "woke@3", "woke@5", "woke@6", "woke@30"}));
}

TEST(RoutineClockTest, OneSecondEndsOnTheLastFrameOfTheSecondAtAnyFrameRate) {
    for (int rate : {50, 60, 100, 165}) {
        SCOPED_TRACE(rate);
        RoutineRunner runner;
        int frame = 0;
        int wokeAt = 0;
        // Parameters are copied into the coroutine frame, while captures would stay in the lambda
        // object, so this routine depends only on the two ints it points to.
        auto wait = [](int* at, const int* now) -> Routine {
            co_await Seconds(1.0f);
            *at = *now;
        };
        runner.Start(wait(&wokeAt, &frame));
        // The loop counter is also the variable the routine reads through its pointer. One extra
        // frame is run so that a late wake-up reads rate + 1 instead of leaving wokeAt at 0.
        for (frame = 1; frame <= rate + 1; ++frame) {
            runner.Update(1.0f / static_cast<float>(rate));
        }
        EXPECT_EQ(wokeAt, rate);
    }
}

TEST_F(RoutineTest, ZeroSecondsAndNextFrameWaitForTheNextUpdate) {
    // The captured this lives in the lambda object, not in the coroutine frame. Keeping the lambda
    // in a named local holds it alive across the updates; a temporary would be gone by the first
    // resume.
    auto routine = [this]() -> Routine {
        co_await Seconds(0.0f);
        Mark("zero");
        co_await NextFrame();
        Mark("next");
        co_await NextFrame();
        Mark("next");
    };
    runner.Start(routine());
    EXPECT_TRUE(events.empty());
    RunFrames(5);
    EXPECT_EQ(events, (std::vector<std::string>{"zero@1", "next@2", "next@3"}));
}

TEST_F(RoutineTest, AwaitedResultResumesAtTheUpdateAfterItIsCompleted) {
    AsyncResult<std::string> reply;
    // The result is passed by value, yet completing the test's own object wakes the routine, so
    // the copies have to share one state.
    auto routine = [this](AsyncResult<std::string> result) -> Routine {
        const std::string text = co_await result;
        Mark("got " + text);
    };
    runner.Start(routine(reply));
    RunFrames(10);
    EXPECT_TRUE(events.empty());
    reply.Complete("pong");
    // Never resumed from inside Complete.
    EXPECT_TRUE(events.empty());
    RunFrames(1);
    EXPECT_EQ(events, std::vector<std::string>{"got pong@11"});
    EXPECT_EQ(runner.ActiveCount(), 0u);
}

TEST_F(RoutineTest, ResultThatIsAlreadyCompleteDoesNotWait) {
    AsyncResult<int> ready;
    // Completed before the routine starts, so co_await carries straight on inside Start and the
    // event is stamped with frame 0.
    ready.Complete(7);
    auto routine = [this](AsyncResult<int> result) -> Routine {
        const int value = co_await result;
        Mark("got " + std::to_string(value));
    };
    runner.Start(routine(ready));
    EXPECT_EQ(events, std::vector<std::string>{"got 7@0"});
}

TEST_F(RoutineTest, RoutineEndsWithItsObjectWithoutBeingResumed) {
    // Only the lifetime of this object matters, not its content. The test holds the one strong
    // reference, so the runner must not keep another.
    auto owner = std::make_shared<char>();
    bool destroyed = false;
    AsyncResult<int> never;
    auto routine = [&](AsyncResult<int> result) -> Routine {
        DestroyFlag flag{&destroyed};
        co_await Seconds(0.5f);
        Mark("half");
        co_await result;
        Mark("resumed");
    };
    auto handle = runner.Start(routine(never), owner);
    RunFrames(30);
    EXPECT_EQ(events, std::vector<std::string>{"half@30"});
    EXPECT_TRUE(handle.IsRunning());

    // The owner goes away and the awaited result arrives before the same update. The missing
    // "resumed" shows that the owner's end takes precedence over a result that is ready.
    owner.reset();
    never.Complete(1);
    RunFrames(1);
    EXPECT_TRUE(destroyed);
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_EQ(runner.ActiveCount(), 0u);
    EXPECT_EQ(events, std::vector<std::string>{"half@30"});
}

TEST_F(RoutineTest, RoutineWhoseOwnerIsAlreadyGoneNeverRuns) {
    // The temporary shared_ptr dies at the end of this statement, leaving an expired owner. That
    // differs from passing no owner: here not even the "begin" before the first co_await is
    // logged.
    std::weak_ptr<void> gone = std::make_shared<char>();
    auto handle = runner.Start(WaitSeconds({0.1f}), gone);
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(handle.IsRunning());
}

TEST_F(RoutineTest, StoppingByOwnerHandleOrAllDestroysOnlyThoseRoutines) {
    auto first = std::make_shared<char>();
    auto second = std::make_shared<char>();
    bool firstDestroyed = false;
    bool secondDestroyed = false;
    bool looseDestroyed = false;
    // The loop has no exit of its own, so the flag can only be set by destroying the suspended
    // frame.
    auto loop = [this](bool* destroyed, std::string name) -> Routine {
        DestroyFlag flag{destroyed};
        while (true) {
            co_await NextFrame();
            Mark(name);
        }
    };
    runner.Start(loop(&firstDestroyed, "first"), first);
    runner.Start(loop(&secondDestroyed, "second"), second);
    auto loose = runner.Start(loop(&looseDestroyed, "loose"));

    RunFrames(1);
    runner.StopOwnedBy(first);
    EXPECT_TRUE(firstDestroyed);
    EXPECT_FALSE(secondDestroyed);
    // An unowned routine is not reached through an empty owner.
    runner.StopOwnedBy(std::weak_ptr<void>());
    EXPECT_TRUE(loose.IsRunning());
    RunFrames(1);
    loose.Stop();
    EXPECT_TRUE(looseDestroyed);
    RunFrames(1);
    runner.StopAll();
    EXPECT_TRUE(secondDestroyed);
    RunFrames(1);
    EXPECT_EQ(events, (std::vector<std::string>{"first@1", "second@1", "loose@1", "second@2", "loose@2",
                                                "second@3"}));
}

TEST_F(RoutineTest, RoutineThatStopsEverythingEndsAtItsNextAwait) {
    bool destroyed = false;
    auto other = runner.Start(WaitSeconds({1.0f}));
    auto routine = [&]() -> Routine {
        DestroyFlag flag{&destroyed};
        co_await NextFrame();
        // A frame can't be destroyed while its own body is executing. The routine therefore runs
        // on to its next co_await, which is why "after stop" is still logged.
        runner.StopAll();
        Mark("after stop");
        co_await NextFrame();
        Mark("never");
    };
    runner.Start(routine());
    RunFrames(3);
    EXPECT_TRUE(destroyed);
    EXPECT_FALSE(other.IsRunning());
    EXPECT_EQ(events, (std::vector<std::string>{"begin@0", "after stop@1"}));
}

TEST_F(RoutineTest, RoutineStartedFromARoutineRunsAtOnceAndWaitsFromThere) {
    auto parent = [this]() -> Routine {
        co_await Seconds(0.25f);
        Mark("parent");
        // Start runs the child up to its first co_await before returning, so "begin" lands between
        // the parent's two marks. The child's 15 frames then count from frame 15, ending at 30.
        runner.Start(WaitSeconds({0.25f}));
        Mark("parent after start");
    };
    runner.Start(parent());
    RunFrames(40);
    EXPECT_EQ(events, (std::vector<std::string>{"parent@15", "begin@15", "parent after start@15", "woke@30"}));
}

TEST_F(RoutineTest, ExceptionEndsTheRoutineWithAnErrorLine) {
    LogCapture log;
    bool destroyed = false;
    auto routine = [&]() -> Routine {
        DestroyFlag flag{&destroyed};
        co_await NextFrame();
        // Thrown after a suspension, so it arises inside Update rather than Start. It must not
        // escape to the caller, and it is logged exactly once.
        throw std::runtime_error("broken step");
    };
    auto handle = runner.Start(routine());
    RunFrames(1);
    EXPECT_TRUE(destroyed);
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_EQ(log.Count(LogLevel::Error, "broken step"), 1);
}

TEST(RoutineRunnerTest, DestroyingTheRunnerOrAnUnstartedRoutineFreesTheFrames) {
    bool started = false;
    bool unstarted = false;
    auto routine = [](bool* destroyed) -> Routine {
        DestroyFlag flag{destroyed};
        co_await NextFrame();
    };
    {
        RoutineRunner runner;
        // Runs up to its co_await, so the flag object exists in the suspended frame and is
        // destroyed along with the runner.
        runner.Start(routine(&started));
        Routine never = routine(&unstarted);
    }
    EXPECT_TRUE(started);
    // Never started: the body never ran, so the local was never made; the frame is freed (see ASan).
    EXPECT_FALSE(unstarted);
}

}  // namespace
}  // namespace quorvale
