/*
 * Drives the engine frame by frame with chosen time steps and checks the order in which behaviours
 * are woken, updated and torn down. Most tests build objects from templates whose behaviours
 * append to one journal owned by the fixture, run some frames, and compare the journal with the
 * expected sequence. Loads, posted work and teardown take effect only inside a frame, so tests
 * look at the state both before and after calling Frame. Other tests cover scene changes,
 * transform links, type queries and hooks that throw.
 */
#include "platform/log/Log.h"
#include "platform/runtime/Engine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace quorvale {
namespace {

using ::testing::ElementsAre;

constexpr float kRuntimeFrame = 1.0f / 60.0f;

// Writes "<label>.<hook>" into a shared journal for every hook the runtime calls.
class Recorder : public Behaviour {
public:
    // May stay null, in which case Note drops the entry. A hook that runs before a test has set
    // this field is therefore not recorded.
    std::vector<std::string>* journal = nullptr;
    std::string label;
    // Lets a test act from inside the update walk, for instance to destroy another object while
    // the walk is under way.
    std::function<void(Recorder&)> onUpdate;

    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void Update() override {
        Note("Update");
        if (onUpdate) onUpdate(*this);
    }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }

private:
    void Note(const char* hook) {
        if (journal) journal->push_back(label + "." + hook);
    }
};

class Other : public Behaviour {};

struct RuntimeTest : ::testing::Test {
    std::vector<std::string> journal;  // outlives the engine, whose teardown still writes to it
    Engine engine;

    // The builder sets the fields as soon as the component is added, so that Awake already finds
    // the journal and label. It copies the label but refers to the fixture's journal, so the
    // template must not be used after the fixture is gone.
    Template RecorderTemplate(const std::string& label) {
        return {label, [this, label](SceneObject& root) {
                    auto& recorder = root.AddComponent<Recorder>();
                    recorder.journal = &journal;
                    recorder.label = label;
                }};
    }
    // Journal entries for one hook only.
    std::vector<std::string> Only(const std::string& suffix) const {
        // Pass the suffix with its dot: ".Update" picks "a.Update" but neither "a.FixedUpdate" nor
        // "a.LateUpdate", which "Update" alone would also match.
        std::vector<std::string> picked;
        for (const auto& entry : journal)
            if (entry.ends_with(suffix)) picked.push_back(entry);
        return picked;
    }
};

TEST_F(RuntimeTest, HooksRunInLifecycleOrder) {
    engine.RegisterScene("Stage", [this](Scene&) { Instantiate(RecorderTemplate("a")); });
    engine.LoadScene("Stage");
    EXPECT_TRUE(journal.empty()) << "a load waits for the next frame";

    // A step of 0.02 s is exactly one fixed step at fifty per second, so FixedUpdate appears once
    // in the expected list.
    engine.Frame(0.02f);
    EXPECT_THAT(journal, ElementsAre("a.Awake", "a.OnEnable", "a.Start", "a.FixedUpdate", "a.Update", "a.LateUpdate"));

    journal.clear();
    Recorder* recorder = engine.FindAnyObjectOfType<Recorder>();
    ASSERT_NE(recorder, nullptr);
    // Taken before Destroy to show that the handle goes dead at once, although the object's
    // teardown hooks have yet to run.
    Handle<Recorder> handle(recorder);
    engine.Destroy(recorder->Object());
    EXPECT_FALSE(handle.IsAlive()) << "a destroyed object is never handed out";
    EXPECT_EQ(engine.FindAnyObjectOfType<Recorder>(), nullptr);
    EXPECT_TRUE(journal.empty()) << "teardown hooks wait for the end of the frame";
    engine.Frame(kRuntimeFrame);
    // No Update appears: a destroyed object gets its teardown hooks in this frame and nothing
    // else.
    EXPECT_THAT(journal, ElementsAre("a.OnDisable", "a.OnDestroy"));
}

TEST_F(RuntimeTest, TemplateFieldsAreSetBeforeAwakeAndChildrenAreBuilt) {
    struct Probe : Behaviour {
        int value = 0;
        // Starts at -1 so that an Awake that never ran can be told from one that ran too early and
        // saw 0.
        int seenInAwake = -1;
        void Awake() override { seenInAwake = value; }
    };
    Template recipe{"Probe", [](SceneObject& root) {
                        root.AddComponent<Probe>().value = 7;
                        SceneObject& child = Engine::Current()->CreateObject("Model", &root.GetTransform());
                        child.GetTransform().SetLocalPosition({0, 0.5f, 0});
                    }};
    SceneObject& board = engine.CreateObject("Board");
    board.GetTransform().SetLocalPosition({10, 0, 0});
    // The position is given in world space. With the board at x = 10, world (12, 1, 3) becomes
    // local (2, 1, 3). The quaternion takes w first, so this one is the identity.
    SceneObject& made = Instantiate(recipe, {12, 1, 3}, glm::quat(1, 0, 0, 0), &board.GetTransform());

    EXPECT_EQ(made.GetComponent<Probe>()->seenInAwake, 7);
    EXPECT_EQ(made.GetTransform().LocalPosition(), glm::vec3(2, 1, 3)) << "world position kept under the parent";
    ASSERT_EQ(made.GetTransform().Children().size(), 1u);
    // The model sits 0.5 above its parent in local space, so its world height is 1 + 0.5 = 1.5.
    EXPECT_EQ(made.GetTransform().GetChild(0)->Position(), glm::vec3(12, 1.5f, 3));
}

TEST_F(RuntimeTest, DestroyDuringTheWalkSkipsTheVictimAndFreesAtFrameEnd) {
    // Created before the victim, so its Update comes first in the walk and the victim is destroyed
    // before its own turn.
    SceneObject& killer = Instantiate(RecorderTemplate("killer"));
    SceneObject& victim = Instantiate(RecorderTemplate("victim"));
    SceneObject& child = engine.CreateObject("child", &victim.GetTransform());
    // A handle, not a pointer, because it is still asked about the child after the frame that
    // frees it.
    Handle<Recorder> childRecorder(&child.AddComponent<Recorder>());
    childRecorder->journal = &journal;
    childRecorder->label = "child";
    engine.Frame(kRuntimeFrame);
    journal.clear();

    killer.GetComponent<Recorder>()->onUpdate = [&](Recorder&) { engine.Destroy(victim); };
    engine.Frame(kRuntimeFrame);
    EXPECT_THAT(Only(".Update"), ElementsAre("killer.Update"));
    EXPECT_FALSE(childRecorder.IsAlive()) << "children go with their parent";
    // Teardown goes from the child up to its parent, so a parent's OnDestroy runs after those of
    // its children.
    EXPECT_THAT(Only(".OnDestroy"), ElementsAre("child.OnDestroy", "victim.OnDestroy"));
    EXPECT_EQ(engine.ActiveScene().Objects().size(), 1u);
}

TEST_F(RuntimeTest, InactiveObjectsWakeOnActivationAndAreNotFound) {
    Template hidden{"hidden", [this](SceneObject& root) {
                        // Switched off before the component is added, so that no hook runs while
                        // the object is being built.
                        root.SetActive(false);
                        auto& recorder = root.AddComponent<Recorder>();
                        recorder.journal = &journal;
                        recorder.label = "h";
                    }};
    SceneObject& object = Instantiate(hidden);
    engine.Frame(kRuntimeFrame);
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(engine.CountObjectsOfType<Recorder>(), 0);

    object.SetActive(true);
    engine.Frame(kRuntimeFrame);
    object.SetActive(false);
    // Awake has waited for the activation, and OnDisable comes from SetActive itself without
    // another frame. The single FixedUpdate fits the clock: two frames of 1/60 s reach about 0.033
    // s, past one step of 0.02 s but not two.
    EXPECT_THAT(journal, ElementsAre("h.Awake", "h.OnEnable", "h.Start", "h.FixedUpdate", "h.Update", "h.LateUpdate",
                                     "h.OnDisable"));
    EXPECT_EQ(engine.CountObjectsOfType<Recorder>(), 0);
}

TEST_F(RuntimeTest, FixedStepsFollowTheClockAtFiftyPerSecond) {
    Instantiate(RecorderTemplate("a"));
    for (int i = 0; i < 60; ++i) engine.Frame(kRuntimeFrame);
    // Sixty frames of 1/60 s make one second, which holds 1 / 0.02 = 50 fixed steps. Some frames
    // therefore run no fixed step, while Update runs in all sixty.
    EXPECT_EQ(Only(".FixedUpdate").size(), 50u);
    EXPECT_EQ(Only(".Update").size(), 60u);
    EXPECT_NEAR(engine.Time(), 1.0f, 1e-4);
}

TEST_F(RuntimeTest, SceneLoadReplacesObjectsButKeepsSurvivors) {
    engine.RegisterScene("Game", [this](Scene&) {
        Instantiate(RecorderTemplate("scene"));
        // Moves the new object out of the scene being built and into the persistent scene, which
        // the next load leaves alone.
        DontDestroyOnLoad(Instantiate(RecorderTemplate("keeper")));
    });
    engine.LoadScene("Game");
    engine.Frame(kRuntimeFrame);
    Handle<Recorder> first(engine.FindAnyObjectOfType<Recorder>());
    ASSERT_TRUE(first.IsAlive());

    engine.LoadScene("Game");
    engine.Frame(kRuntimeFrame);
    // The reloaded scene brings a second keeper beside the surviving one, and a fresh scene object.
    EXPECT_EQ(engine.CountObjectsOfType<Recorder>(), 3);
    // Two keepers here and one fresh object in the active scene make up the three counted above.
    // The engine does not merge survivors built from the same template.
    EXPECT_EQ(engine.PersistentScene().Objects().size(), 2u);
    EXPECT_EQ(engine.ActiveScene().Objects().size(), 1u);
    EXPECT_EQ(engine.ActiveScene().Name(), "Game");
    // A name that was never registered is refused at the call itself, with no frame needed.
    EXPECT_FALSE(engine.LoadScene("Nowhere"));
}

TEST_F(RuntimeTest, SceneLoadUndoesLinksToObjectsOfOtherScenes) {
    struct CountingWatcher : TransformWatcher {
        virtual ~CountingWatcher() = default;
        int told = 0;
        void TransformMoved() override { ++told; }
    };
    // A survivor holding an object of the scene, and an object of the scene holding a survivor.
    SceneObject& keeper = engine.CreateObject("keeper");
    engine.DontDestroyOnLoad(keeper);
    // Passing false keeps the local position as it is and lets the world position follow the new
    // parent.
    engine.CreateObject("held").GetTransform().SetParent(&keeper.GetTransform(), false);
    SceneObject& holder = engine.CreateObject("holder");
    holder.GetTransform().SetLocalPosition({5.0f, 0.0f, 0.0f});
    SceneObject& guest = engine.CreateObject("guest");
    engine.DontDestroyOnLoad(guest);
    Transform& guestTransform = guest.GetTransform();
    guestTransform.SetLocalPosition({1.0f, 2.0f, 3.0f});
    guestTransform.SetParent(&holder.GetTransform(), false);
    // The local (1, 2, 3) is unchanged and now counts from the holder at x = 5, which gives x = 6.
    EXPECT_EQ(guestTransform.Position(), glm::vec3(6.0f, 2.0f, 3.0f));
    CountingWatcher watcher;
    // Added after the guest has been placed and parented, so the count covers only what the scene
    // load causes.
    guestTransform.AddWatcher(watcher);

    engine.RegisterScene("Next", [](Scene&) {});
    engine.LoadScene("Next");
    engine.Frame(kRuntimeFrame);
    EXPECT_TRUE(keeper.GetTransform().Children().empty());
    EXPECT_EQ(guestTransform.Parent(), nullptr);
    // The unlinking keeps the local position, so the guest drops from world x = 6 back to 1. That
    // is one move, and the watcher must hear of it exactly once.
    EXPECT_EQ(guestTransform.Position(), glm::vec3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(watcher.told, 1);
    // Nothing left points into the freed scene.
    keeper.GetTransform().SetLocalPosition({0.0f, 1.0f, 0.0f});
    guestTransform.SetLocalPositionX(0.0f);
    // The watcher is a local that dies before the engine does, so it has to be taken off the
    // transform first.
    guestTransform.RemoveWatcher(watcher);
}

TEST_F(RuntimeTest, BackgroundLoadHoldsActivationUntilAllowed) {
    engine.RegisterScene("Game", [this](Scene&) { Instantiate(RecorderTemplate("next")); });
    auto load = engine.LoadSceneAsync("Game");
    ASSERT_TRUE(load);
    // Set before any frame runs, so the load has no chance to activate early.
    load->allowSceneActivation = false;
    for (int i = 0; i < 5; ++i) engine.Frame(kRuntimeFrame);
    // A load that is held back stops at 0.9 however many frames pass. The last tenth comes only
    // with activation, so waiting for 1.0 while activation is off would never end.
    EXPECT_FLOAT_EQ(load->progress, 0.9f);
    EXPECT_FALSE(load->isDone);
    EXPECT_TRUE(journal.empty()) << "the scene is built inactive";
    EXPECT_EQ(engine.FindAnyObjectOfType<Recorder>(), nullptr);

    load->allowSceneActivation = true;
    engine.Frame(kRuntimeFrame);
    EXPECT_TRUE(load->isDone);
    EXPECT_FLOAT_EQ(load->progress, 1.0f);
    EXPECT_EQ(engine.ActiveScene().Name(), "Game");
    EXPECT_NE(engine.FindAnyObjectOfType<Recorder>(), nullptr);
}

TEST_F(RuntimeTest, WorkPostedFromAnotherThreadRunsOnTheNextFrame) {
    int ran = 0;
    std::thread worker([&] { engine.MainThread().Post([&] { ++ran; }); });
    // Joining first guarantees that the work is queued before the frame starts. The count is still
    // 0 afterwards, so Post only queues the work and does not run it on the calling thread.
    worker.join();
    EXPECT_EQ(ran, 0);
    engine.Frame(kRuntimeFrame);
    EXPECT_EQ(ran, 1);
}

TEST_F(RuntimeTest, AFailingHookIsLoggedAndTheFrameGoesOn) {
    struct Thrower : Behaviour {
        void Update() override { throw std::runtime_error("boom"); }
    };
    // Must exist before the frame runs in order to catch the error logged during it.
    LogCapture capture;
    // Created before the good object, so the exception is thrown earlier in the same walk and
    // would cut off the recorder's Update if it escaped.
    engine.CreateObject("bad").AddComponent<Thrower>();
    Instantiate(RecorderTemplate("good"));
    engine.Frame(kRuntimeFrame);
    EXPECT_EQ(capture.Count(LogLevel::Error, "Update of 'bad' failed: boom"), 1);
    EXPECT_THAT(Only(".Update"), ElementsAre("good.Update"));
}

TEST_F(RuntimeTest, TypeQueriesSeeDerivedTypesOnly) {
    engine.CreateObject("o").AddComponent<Other>();
    Instantiate(RecorderTemplate("a"));
    Instantiate(RecorderTemplate("b"));
    EXPECT_EQ(engine.CountObjectsOfType<Recorder>(), 2);
    EXPECT_EQ(engine.CountObjectsOfType<Other>(), 1);
    // Asking for the base type counts the derived ones too: two Recorder and one Other. Asking for
    // Recorder leaves out Other, its sibling.
    EXPECT_EQ(engine.CountObjectsOfType<Behaviour>(), 3);
    // With two matches, the one created first is returned.
    EXPECT_EQ(engine.FindAnyObjectOfType<Recorder>()->label, "a");
}

// Only Update, so the walks of the other hooks pass it by.
class UpdateOnly : public Behaviour {
public:
    // Must be set before the first frame, since Update writes through it without a null check,
    // unlike Recorder.
    std::vector<std::string>* journal = nullptr;
    std::string label;
    void Update() override { journal->push_back(label + ".Update"); }
};

TEST_F(RuntimeTest, HookWalksKeepObjectOrderThroughLateAddsAndMovesToThePersistentScene) {
    auto add = [&](SceneObject& object, const std::string& label) {
        auto& r = object.AddComponent<Recorder>();
        r.journal = &journal;
        r.label = label;
    };
    SceneObject& first = engine.CreateObject("first");
    add(first, "a");
    SceneObject& second = engine.CreateObject("second");
    auto& only = second.AddComponent<UpdateOnly>();
    only.journal = &journal;
    only.label = "u";
    SceneObject& third = engine.CreateObject("third");
    add(third, "c");
    engine.Frame(kRuntimeFrame);
    journal.clear();
    // A behaviour added later to an older object runs where that object stands, after its own
    // earlier behaviours; one moved to the surviving scene runs first, with that scene.
    add(first, "a2");
    engine.DontDestroyOnLoad(third);
    engine.Frame(kRuntimeFrame);
    // The persistent scene is walked before the active one, so "c" moves from last place to first.
    // "a2" was added last of all, yet it runs before "u" because its object is older.
    EXPECT_THAT(Only(".Update"), ElementsAre("c.Update", "a.Update", "a2.Update", "u.Update"));
    EXPECT_THAT(Only(".LateUpdate"), ElementsAre("c.LateUpdate", "a.LateUpdate", "a2.LateUpdate"));
    // A destroyed object's behaviours leave every walk.
    engine.Destroy(first);
    engine.Frame(kRuntimeFrame);
    // Drops the teardown entries of the destroyed object, so the next frame shows only the
    // behaviours that remain.
    journal.clear();
    engine.Frame(kRuntimeFrame);
    EXPECT_THAT(Only(".Update"), ElementsAre("c.Update", "u.Update"));
}

}  // namespace
}  // namespace quorvale
