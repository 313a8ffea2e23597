/*
 * Feeds a tween scheduler fixed time steps and checks the values written, the frame and order of
 * completions, and what killing does. A tween reads its start through a getter, writes through a
 * setter and is keyed by an address, while a sequence runs intervals and callbacks on the same
 * clock. Starting either one has no effect until the next update. The fixture raises its frame
 * counter before each update and its recorders append "name@frame", so one list of strings proves
 * both timing and order. The setters hold references to test locals, which must live as long as
 * their tweens are being updated.
 */
#include "platform/timing/TweenScheduler.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace quorvale {
namespace {

constexpr float kTweenFrame = 1.0f / 60.0f;

class TweenSchedulerTest : public testing::Test {
protected:
    void RunFrames(int frames) {
        for (int i = 0; i < frames; ++i) {
            ++frame;
            scheduler.Update(kTweenFrame);
        }
    }

    // A float property with a tween on it that writes through the setter.
    TweenHandle TweenValue(float& value, float to, float duration) {
        // The address is the key that Kill(&value) later matches. The value is captured by
        // reference, so the caller's variable must outlive the tween's last update.
        return scheduler.TweenFloat(
            &value, [&value] { return value; }, [&value](float v) { value = v; }, to, duration);
    }

    // Records "name@frame" when called.
    std::function<void()> Record(const std::string& name) {
        // The name is copied now, but the frame is read when the callback runs, so the stamp is
        // the time of the call.
        return [this, name] { events.push_back(name + "@" + std::to_string(frame)); };
    }

    TweenScheduler scheduler;
    int frame = 0;
    std::vector<std::string> events;
};

TEST_F(TweenSchedulerTest, FloatTweenEasesWithOutQuadByDefaultAndEndsExactlyOnItsLastFrame) {
    float value = 2.0f;
    TweenValue(value, 12.0f, 1.0f).OnComplete(Record("done"));

    // Halfway, OutQuad gives 1 - (1 - 0.5)^2 = 0.75, so the value is 2 + 10 * 0.75 = 9.5, where a
    // linear tween would be at 7.
    RunFrames(30);
    EXPECT_NEAR(value, 2.0f + 10.0f * 0.75f, 1e-3f);
    RunFrames(29);
    EXPECT_LT(value, 12.0f);
    EXPECT_TRUE(events.empty());
    RunFrames(1);
    // Compared without tolerance: the last step has to write the target itself, not an
    // interpolated value close to it.
    EXPECT_EQ(value, 12.0f);
    EXPECT_EQ(events, std::vector<std::string>{"done@60"});
    RunFrames(10);
    EXPECT_EQ(events.size(), 1u);
    EXPECT_EQ(scheduler.ActiveCount(), 0u);
}

// At some frame rates the float step sums to just under a whole second; the end still falls on
// the frame that reaches it, not one later.
TEST(TweenSchedulerClockTest, OneSecondEndsOnTheLastFrameOfTheSecondAtAnyFrameRate) {
    for (int rate : {50, 60, 100, 144, 165}) {
        SCOPED_TRACE(rate);
        TweenScheduler scheduler;
        float value = 0.0f;
        int tweenFrame = 0;
        int sequenceFrame = 0;
        int frame = 0;
        // A delay of 0.5 s and a duration of 0.5 s have to add up to the same end frame as the
        // sequence's single interval of 1 s.
        scheduler
            .TweenFloat(
                &value, [&] { return value; }, [&](float v) { value = v; }, 1.0f, 0.5f)
            .SetDelay(0.5f)
            .OnComplete([&] { tweenFrame = frame; });
        scheduler.StartSequence(Sequence().AppendInterval(1.0f).AppendCallback([&] { sequenceFrame = frame; }));
        // Runs one frame beyond the second, so that a late completion is recorded as rate + 1
        // instead of being missed. The callbacks read this same counter.
        for (frame = 1; frame <= rate + 1; ++frame) {
            scheduler.Update(1.0f / static_cast<float>(rate));
        }
        EXPECT_EQ(tweenFrame, rate);
        EXPECT_EQ(sequenceFrame, rate);
    }
}

TEST_F(TweenSchedulerTest, StartValueIsReadWhenTheDelayEnds) {
    float value = 0.0f;
    auto tween = TweenValue(value, 10.0f, 0.5f).SetDelay(0.5f).SetEase(Ease::Linear);

    RunFrames(15);
    EXPECT_EQ(value, 0.0f);
    EXPECT_TRUE(tween.IsActive());
    // Moved by someone else while the tween waits: the tween starts from here.
    value = 6.0f;
    // Fifteen frames use up the delay and fifteen more are half of the move: 6 + (10 - 6) * 0.5 =
    // 8. A start value read at creation would give 5.
    RunFrames(15 + 15);
    EXPECT_NEAR(value, 8.0f, 1e-3f);
    RunFrames(15);
    EXPECT_EQ(value, 10.0f);
    EXPECT_FALSE(tween.IsActive());
}

TEST_F(TweenSchedulerTest, FrameLongerThanTheTweenSnapsToTargetAndCompletesThatFrame) {
    float value = 1.0f;
    TweenValue(value, -3.0f, 0.3f).SetEase(Ease::OutBounce).OnComplete(Record("done"));
    // One step of 1 s passes the 0.3 s end by far, so progress has to stop at the end of the
    // curve. Update is called directly, which leaves the frame counter at 0.
    scheduler.Update(1.0f);
    EXPECT_EQ(value, -3.0f);
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(TweenSchedulerTest, ZeroDurationCompletesAtTheNextUpdate) {
    float value = 1.0f;
    TweenValue(value, 5.0f, 0.0f).OnComplete(Record("done"));
    // Even with no duration the setter is not called while the tween is being created, so the
    // caller can still attach a completion.
    EXPECT_EQ(value, 1.0f);
    EXPECT_TRUE(events.empty());
    RunFrames(1);
    EXPECT_EQ(value, 5.0f);
    EXPECT_EQ(events, std::vector<std::string>{"done@1"});
}

TEST_F(TweenSchedulerTest, Vec3TweenMovesEveryComponent) {
    glm::vec3 position{1.0f, 0.0f, -2.0f};
    scheduler
        .TweenVec3(
            &position, [&] { return position; }, [&](const glm::vec3& p) { position = p; },
            glm::vec3{3.0f, 4.0f, 2.0f}, 0.5f)
        .SetEase(Ease::Linear);
    // The components run 1 to 3, 0 to 4 and -2 to 2, so their midpoints are 2, 2 and 0.
    RunFrames(15);
    EXPECT_NEAR(position.x, 2.0f, 1e-3f);
    EXPECT_NEAR(position.y, 2.0f, 1e-3f);
    EXPECT_NEAR(position.z, 0.0f, 1e-3f);
    RunFrames(15);
    EXPECT_EQ(position, (glm::vec3{3.0f, 4.0f, 2.0f}));
}

TEST_F(TweenSchedulerTest, YawTurnsTheShorterWayAndEndsOnTheGivenAngle) {
    struct Case {
        float from;
        float to;
        float halfway;
    };
    // The halfway values reveal the direction. From 350 to 10 the way is 20 degrees up through
    // 360, and 720 counts as 0, so it climbs to 735 on the way to 30. For 90 to -90 both ways are
    // 180 degrees long, and the rising one through 180 is taken.
    const Case cases[] = {
        {350.0f, 10.0f, 360.0f}, {10.0f, 350.0f, 0.0f},  {-170.0f, 170.0f, -180.0f},
        {720.0f, 30.0f, 735.0f}, {0.0f, 90.0f, 45.0f},   {90.0f, -90.0f, 180.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        float yaw = c.from;
        scheduler.TweenYaw(
            &yaw, [&] { return yaw; }, [&](float v) { yaw = v; }, c.to, 1.0f).SetEase(Ease::Linear);
        RunFrames(30);
        EXPECT_NEAR(yaw, c.halfway, 1e-3f);
        RunFrames(30);
        // The last write is the angle as given, not its equivalent on the path: 350 to 10
        // approaches 370 and then ends on 10.
        EXPECT_EQ(yaw, c.to);
    }
}

TEST_F(TweenSchedulerTest, KillsNeverRunCompletions) {
    float a = 0.0f;
    float b = 0.0f;
    float c = 0.0f;
    TweenValue(a, 1.0f, 0.5f).OnComplete(Record("a"));
    TweenValue(b, 1.0f, 0.5f).OnComplete(Record("b"));
    auto byHandle = TweenValue(c, 1.0f, 0.5f).OnComplete(Record("c"));
    Sequence sequence;
    sequence.AppendInterval(0.25f).AppendCallback(Record("a-sequence"));
    // The sequence is keyed by the address of a too, so the one Kill(&a) below has to stop the
    // running tween, this sequence and the instant tween together.
    scheduler.StartSequence(std::move(sequence), &a);

    RunFrames(10);
    // Due at the very next Update, but killed before it comes.
    TweenValue(a, 1.0f, 0.0f).OnComplete(Record("a-instant"));
    scheduler.Kill(&a);
    byHandle.Kill();
    // A kill leaves the value where it stands, neither snapped to the target nor put back to the
    // start. These copies are compared again 60 frames later.
    const float aWhenKilled = a;
    const float cWhenKilled = c;
    EXPECT_FALSE(byHandle.IsActive());
    RunFrames(60);

    EXPECT_EQ(events, std::vector<std::string>{"b@30"});
    EXPECT_EQ(a, aWhenKilled);
    EXPECT_EQ(c, cWhenKilled);
    EXPECT_EQ(b, 1.0f);
}

TEST_F(TweenSchedulerTest, ATweenKilledAfterTheWalkPassedItLetsGoOfItsCallbacksThatUpdate) {
    // The kill comes from the setter of a tween started later, so the walk has already passed
    // the victim when it is killed.
    const std::vector<std::pair<std::string, std::function<void(TweenScheduler&, TweenHandle&, const void*)>>> kills{
        {"by handle", [](TweenScheduler&, TweenHandle& victim, const void*) { victim.Kill(); }},
        {"by target", [](TweenScheduler& owner, TweenHandle&, const void* target) { owner.Kill(target); }},
    };
    for (const auto& [name, kill] : kills) {
        SCOPED_TRACE(name);
        TweenScheduler own;
        // The victim's setter holds the second reference. The count falls back to 1 only when that
        // function object is destroyed, which an inactive handle alone would not prove.
        auto token = std::make_shared<int>(0);
        float victimValue = 0.0f;
        float killerValue = 0.0f;
        // Started before the killer, so it comes first in the walk.
        TweenHandle victim = own.TweenFloat(
            &victimValue, [&victimValue] { return victimValue; },
            [&victimValue, token](float v) { victimValue = v; }, 1.0f, 1.0f);
        int calls = 0;
        own.TweenFloat(
            &killerValue, [&killerValue] { return killerValue; },
            [&, kill = kill](float v) {
                killerValue = v;
                // The third call happens in the third and last update run below, so the setter has
                // to be released within that very update, with no later one to clean up.
                if (++calls == 3) kill(own, victim, &victimValue);
            },
            1.0f, 1.0f);
        for (int i = 0; i < 3; ++i) own.Update(kTweenFrame);
        EXPECT_FALSE(victim.IsActive());
        EXPECT_EQ(token.use_count(), 1) << "the killed tween's setter is released at the end of that update";
        EXPECT_EQ(own.ActiveCount(), 1u);
    }
}

TEST_F(TweenSchedulerTest, KillAllStopsTweensAndSequencesWithoutCompletions) {
    float value = 0.0f;
    auto tween = TweenValue(value, 1.0f, 0.5f).OnComplete(Record("tween"));
    Sequence sequence;
    // A callback with no interval ahead of it is due at the first update, so "first" is logged
    // before the kill and "second", due at frame 15, is not.
    sequence.AppendCallback(Record("first")).AppendInterval(0.25f).AppendCallback(Record("second"));
    auto running = scheduler.StartSequence(std::move(sequence));

    RunFrames(5);
    scheduler.KillAll();
    EXPECT_FALSE(tween.IsActive());
    EXPECT_FALSE(running.IsActive());
    EXPECT_EQ(scheduler.ActiveCount(), 0u);
    RunFrames(60);
    EXPECT_EQ(events, std::vector<std::string>{"first@1"});
}

TEST_F(TweenSchedulerTest, SequenceRunsStepsInOrderOnTheSchedulerClock) {
    Sequence sequence;
    sequence.AppendCallback(Record("start"))
        .AppendInterval(0.25f)
        .AppendCallback(Record("quarter"))
        .AppendCallback(Record("quarter-2"))
        .AppendInterval(0.25f)
        .AppendInterval(0.5f)
        .AppendCallback(Record("one"));
    // Started before the tween that also ends at frame 60, which is why "one" is logged ahead of
    // "tween". Adjacent intervals add up: 0.25 + 0.25 + 0.5 makes 1 s.
    auto running = scheduler.StartSequence(std::move(sequence));
    float value = 0.0f;
    TweenValue(value, 1.0f, 1.0f).OnComplete(Record("tween"));

    RunFrames(59);
    EXPECT_TRUE(running.IsActive());
    RunFrames(1);
    EXPECT_FALSE(running.IsActive());
    EXPECT_EQ(events, (std::vector<std::string>{"start@1", "quarter@15", "quarter-2@15", "one@60", "tween@60"}));
}

TEST_F(TweenSchedulerTest, SequenceStepsDueInOneLongFrameAllRunInOrder) {
    Sequence sequence;
    sequence.AppendInterval(0.1f)
        .AppendCallback(Record("a"))
        .AppendInterval(0.2f)
        .AppendCallback(Record("b"))
        .AppendInterval(5.0f)
        .AppendCallback(Record("c"));
    scheduler.StartSequence(std::move(sequence));
    // Set by hand because Update is called directly. The callbacks are due at 0.1, 0.3 and 5.3 s,
    // so a step of 1 s reaches the first two.
    frame = 1;
    scheduler.Update(1.0f);
    EXPECT_EQ(events, (std::vector<std::string>{"a@1", "b@1"}));
}

// Several things reaching their end on the same frame complete in the order they were started,
// whatever their kind, duration or overshoot.
TEST_F(TweenSchedulerTest, SameEndFrameCompletesInStartOrder) {
    struct Starter {
        std::string name;
        int startFrame;  // frames run before it starts
        float seconds;
        bool sequence;
    };
    struct Case {
        std::string label;
        std::vector<Starter> starters;
    };
    // Starters are listed by rising start frame. In "longer before shorter" both end at frame 60,
    // since 30 + 30 = 60; in "exact before early" 0.49 s is 29.4 frames, which is noticed at frame
    // 30 just like 0.5 s.
    const Case cases[] = {
        {"tween before sequence", {{"t", 0, 0.5f, false}, {"s", 0, 0.5f, true}}},
        {"sequence before tween", {{"s", 0, 0.5f, true}, {"t", 0, 0.5f, false}}},
        {"longer before shorter", {{"long", 0, 1.0f, false}, {"short", 30, 0.5f, false}}},
        // The second ends earlier within the frame; it still completes second.
        {"exact before early", {{"exact", 0, 0.5f, false}, {"early", 0, 0.49f, false}}},
        {"three", {{"x", 0, 0.75f, true}, {"y", 15, 0.5f, false}, {"z", 15, 0.5f, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The cases share one scheduler, so leftovers, events and the frame count are cleared
        // before each.
        scheduler.KillAll();
        events.clear();
        frame = 0;
        // Sized up front because the tweens keep references to the elements; growing the vector
        // later could move them.
        std::vector<float> values(c.starters.size(), 0.0f);
        std::vector<std::string> expected;
        for (std::size_t i = 0; i < c.starters.size(); ++i) {
            const Starter& s = c.starters[i];
            // Advances to the frame at which this one starts. A difference of zero runs nothing,
            // so starters with the same frame begin together.
            RunFrames(s.startFrame - frame);
            if (s.sequence) {
                Sequence sequence;
                sequence.AppendInterval(s.seconds).AppendCallback(Record(s.name));
                scheduler.StartSequence(std::move(sequence));
            } else {
                TweenValue(values[i], 1.0f, s.seconds).OnComplete(Record(s.name));
            }
        }
        RunFrames(120 - frame);
        ASSERT_EQ(events.size(), c.starters.size());
        // The cases end at different frames, so the stamp is taken from the first event and
        // required of all the others.
        const std::string endFrame = events.front().substr(events.front().find('@'));
        for (const Starter& s : c.starters) {
            expected.push_back(s.name + endFrame);
        }
        EXPECT_EQ(events, expected);
    }
}

TEST_F(TweenSchedulerTest, TweensStartedDuringUpdateBeginAtTheNextUpdate) {
    float first = 0.0f;
    float second = 0.0f;
    // The second tween is created while the scheduler is in the middle of an update. With zero
    // duration it would be logged as "second@1" if that same update still picked it up.
    TweenValue(first, 1.0f, 0.0f).OnComplete([&] {
        Record("first")();
        TweenValue(second, 1.0f, 0.0f).OnComplete(Record("second"));
    });
    RunFrames(1);
    EXPECT_EQ(events, std::vector<std::string>{"first@1"});
    EXPECT_EQ(second, 0.0f);
    RunFrames(1);
    EXPECT_EQ(events, (std::vector<std::string>{"first@1", "second@2"}));
}

TEST_F(TweenSchedulerTest, CompletionThatKillsALaterTweenEndingTheSameFrameStopsIt) {
    float a = 0.0f;
    float b = 0.0f;
    TweenValue(a, 1.0f, 0.5f).OnComplete([&] {
        Record("a")();
        scheduler.Kill(&b);
    });
    auto later = TweenValue(b, 1.0f, 0.5f).OnComplete(Record("b"));
    RunFrames(60);
    EXPECT_EQ(events, std::vector<std::string>{"a@30"});
    EXPECT_FALSE(later.IsActive());
    // Each tween writes and completes before the next one is advanced, so b misses its final write
    // and keeps its value from frame 29.
    EXPECT_LT(b, 1.0f);
}

TEST_F(TweenSchedulerTest, KillAllFromASequenceCallbackStopsEverythingIncludingTheRestOfTheSequence) {
    float value = 0.0f;
    Sequence sequence;
    sequence.AppendInterval(0.5f)
        .AppendCallback([&] {
            Record("kill")();
            // This kills the sequence whose callback is running, yet the captures are still used
            // afterwards, so the callback has to stay alive until it returns. The tween started
            // next takes 6 frames from here, ending at 36.
            scheduler.KillAll();
            // Started after the KillAll: it lives on.
            TweenValue(value, 2.0f, 0.1f).OnComplete(Record("after"));
        })
        .AppendCallback(Record("never"));
    scheduler.StartSequence(std::move(sequence));
    // Due at frame 30 as well, but started after the sequence, so the KillAll reaches it before it
    // can complete.
    float other = 0.0f;
    TweenValue(other, 1.0f, 0.5f).OnComplete(Record("other"));

    RunFrames(60);
    EXPECT_EQ(events, (std::vector<std::string>{"kill@30", "after@36"}));
    EXPECT_EQ(value, 2.0f);
}

TEST_F(TweenSchedulerTest, SequenceThatKillsItselfRunsNoFurtherSteps) {
    // Filled in after the callback that captures it is built. That works because steps run in
    // Update, not in StartSequence.
    SequenceHandle self;
    Sequence sequence;
    sequence.AppendCallback([&] {
        Record("a")();
        self.Kill();
    });
    sequence.AppendCallback(Record("b"));
    self = scheduler.StartSequence(std::move(sequence));
    RunFrames(2);
    EXPECT_EQ(events, std::vector<std::string>{"a@1"});
}

TEST_F(TweenSchedulerTest, SetterThatKillsItsOwnTweenOnTheLastFrameSkipsTheCompletion) {
    float value = 0.0f;
    TweenHandle self;
    self = scheduler
               .TweenFloat(
                   &value, [&] { return value; },
                   [&](float v) {
                       value = v;
                       // Exact equality can be relied on here because the last write is the target
                       // itself. The kill then falls between that write and the completion.
                       if (v == 1.0f) {
                           self.Kill();
                       }
                   },
                   1.0f, 0.1f)
               .OnComplete(Record("done"));
    RunFrames(10);
    EXPECT_EQ(value, 1.0f);
    EXPECT_TRUE(events.empty());
}

TEST_F(TweenSchedulerTest, CompletionCanReadItsOwnHandleAsInactive) {
    float value = 0.0f;
    TweenHandle self;
    // Starts as true so that the test also fails if the completion isn't run at all.
    bool activeInCompletion = true;
    self = TweenValue(value, 1.0f, 0.1f).OnComplete([&] {
        activeInCompletion = self.IsActive();
        self.Kill();
    });
    RunFrames(6);
    EXPECT_FALSE(activeInCompletion);
}

TEST(TweenHandleTest, HandlesOutliveTheirScheduler) {
    TweenHandle tween;
    SequenceHandle sequence;
    float value = 0.0f;
    {
        TweenScheduler scheduler;
        tween = scheduler.TweenFloat(
            &value, [&] { return value; }, [&](float v) { value = v; }, 1.0f, 1.0f);
        // Both are still unfinished when the scheduler is destroyed at the end of this block, so
        // the handles have to notice its end by themselves.
        sequence = scheduler.StartSequence(Sequence().AppendInterval(1.0f));
        EXPECT_TRUE(tween.IsActive());
        EXPECT_TRUE(sequence.IsActive());
    }
    EXPECT_FALSE(tween.IsActive());
    EXPECT_FALSE(sequence.IsActive());
    // On a dead handle each of these calls does nothing, and the setters still return something
    // that can be chained.
    tween.Kill();
    tween.SetDelay(1.0f).SetEase(Ease::Linear).OnComplete([] {});
    sequence.Kill();
    EXPECT_FALSE(TweenHandle().IsActive());
}

}  // namespace
}  // namespace quorvale
