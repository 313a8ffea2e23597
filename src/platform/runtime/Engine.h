#pragma once
// The runtime: scenes and their objects, the frame loop with fixed physics steps, the tween clock,
// routines and the main-thread queue. One engine is current at a time; game code reaches it
// through the free functions below.
#include "platform/runtime/MainThreadQueue.h"
#include "platform/runtime/Scene.h"
#include "platform/runtime/SceneObject.h"
#include "platform/runtime/Template.h"
#include "platform/timing/Routine.h"
#include "platform/timing/TweenScheduler.h"

#include <cstdint>
#include <functional>
#include <algorithm>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace quorvale {

// A part of the platform that joins the frame: input is polled at its start, physics runs in
// every fixed step, drawing at its end.
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    virtual void BeginFrame() {}
    virtual void PhysicsStep(float /*fixedDeltaTime*/) {}
    virtual void EndFrame() {}
    // Called before a scene's objects are torn down, so the system can drop what it holds of them.
    virtual void OnObjectDestroyed(SceneObject& /*object*/) {}
    // Seconds until the system next has something to show or do: 0 while something of it moves
    // (a falling body, a playing effect), infinity when it rests.
    virtual double SecondsUntilDue() const { return std::numeric_limits<double>::infinity(); }
    // The same for Engine::IsSettled: what of it a player's next input does not wait for (falling
    // debris) may be left out.
    virtual double SecondsUntilSettled() const { return SecondsUntilDue(); }
};

using SceneBuilder = std::function<void(Scene&)>;

// A scene built in the background: progress rises to 0.9 once it is built, and the swap waits
// until allowSceneActivation is true; then progress is 1 and isDone is set.
struct AsyncSceneLoad {
    std::string sceneName;
    float progress = 0.0f;
    bool allowSceneActivation = true;
    bool isDone = false;
};

class Engine {
public:
    static constexpr float kFixedDeltaTime = 0.02f;
    // Longest frame the fixed steps catch up on; a longer stall is not replayed step by step.
    static constexpr float kMaximumDeltaTime = 1.0f / 3.0f;

    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine game code talks to, or nullptr when none exists.
    static Engine* Current();

    // Scenes.
    void RegisterScene(const std::string& name, SceneBuilder builder);
    bool HasScene(const std::string& name) const;
    // Replaces the active scene at the start of the next frame. False for an unknown name.
    bool LoadScene(const std::string& name);
    // Whether a scene named to LoadScene is put in place at the start of the next frame.
    bool IsSceneLoadPending() const { return !_pendingLoad.empty(); }
    // Builds the scene inactive during the next frame; swaps when activation is allowed.
    std::shared_ptr<AsyncSceneLoad> LoadSceneAsync(const std::string& name);
    Scene& ActiveScene() { return *_active; }
    Scene& PersistentScene() { return *_persistent; }

    // Objects.
    SceneObject& CreateObject(const std::string& name, Transform* parent = nullptr);
    // Builds the template under parent, keeping the template's own local transform.
    SceneObject& Instantiate(const Template& recipe, Transform* parent = nullptr);
    // Builds the template under parent at a world position and rotation.
    SceneObject& Instantiate(const Template& recipe, const glm::vec3& position, const glm::quat& rotation,
                             Transform* parent = nullptr);
    // Marks the object and its children destroyed at once; their hooks run and memory goes at the
    // end of the frame.
    void Destroy(SceneObject& object);
    // Moves a root object (a child is detached first) into the scene that survives loads.
    void DontDestroyOnLoad(SceneObject& object);

    // Any live behaviour of type T on an active object of a loaded scene; the first in scene order.
    template <class T>
    T* FindAnyObjectOfType() {
        T* found = nullptr;
        VisitLiveBehaviours([&](Behaviour& behaviour) {
            found = As<T>(behaviour);
            return found == nullptr;
        });
        return found;
    }
    template <class T>
    int CountObjectsOfType() {
        int count = 0;
        VisitLiveBehaviours([&](Behaviour& behaviour) {
            if (As<T>(behaviour)) ++count;
            return true;
        });
        return count;
    }
    // Visits live behaviours until the visitor returns false.
    void VisitLiveBehaviours(const std::function<bool(Behaviour&)>& visitor);

    // Frames.
    void Frame(float deltaSeconds);
    int FrameCount() const { return _frameCount; }
    // Rises at the start of every frame and once the tweens have run: the points after which
    // transforms have mostly moved, so a cache of positions can tell when to look again.
    std::uint64_t Phase() const { return _phase; }
    float Time() const { return _time; }
    float DeltaTime() const { return _deltaTime; }
    int TargetFrameRate() const { return _targetFrameRate; }
    void SetTargetFrameRate(int framesPerSecond) { _targetFrameRate = framesPerSecond; }

    // Seconds of the clock until a frame would change anything: 0 while something moves or work
    // waits (a running tween, a routine waiting a frame, a scene load, starts or main-thread work,
    // a busy system), the time to the next timed step otherwise, infinity when all rests. The
    // window's loop sleeps on it; nothing in the engine depends on it.
    double SecondsUntilDue() const;
    // While resting, decorative motion (spinning coins and pads) stands still: the window's loop
    // sets it after a while without input, and clears it at the next one. Never set headless.
    void SetDecorationsResting(bool resting) { _decorationsResting = resting; }
    bool DecorationsResting() const { return _decorationsResting; }
    // Asks for a frame (drawn) within this many seconds, even at rest: something on screen changes
    // then (a running clock's text). Good for the current frame only; ask again each frame.
    void RequestFrameIn(double seconds) { _frameDue = std::min(_frameDue, std::max(0.0, seconds)); }
    // The same for a frame that looks whether a worker's result has come (a stage's proof): until
    // it has, the game is not at rest (IsSettled).
    void RequestCheckIn(double seconds) {
        RequestFrameIn(seconds);
        _awaitingWorker = true;
    }
    // Whether the game stands still as far as a player can tell: nothing moves or waits on a
    // frame or a worker, and nothing timed is due within `horizon` seconds. Frames asked only to
    // draw (a running clock's text), the decorations and falling debris do not count. For scripted
    // runs.
    bool IsSettled(double horizon) const;

    TweenScheduler& Tweens() { return _tweens; }
    RoutineRunner& Routines() { return _routines; }
    MainThreadQueue& MainThread() { return _mainThread; }

    template <class T, class... Args>
    T& AddSystem(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& added = *owned;
        _systems.push_back(std::move(owned));
        return added;
    }
    template <class T>
    T* GetSystem() const {
        for (const auto& system : _systems)
            if (auto* found = dynamic_cast<T*>(system.get())) return found;
        return nullptr;
    }

    // Every system that is a T, in the order they were added.
    template <class T>
    std::vector<T*> SystemsOfType() const {
        std::vector<T*> found;
        for (const auto& system : _systems)
            if (auto* one = dynamic_cast<T*>(system.get())) found.push_back(one);
        return found;
    }

    // Called by SceneObject and Behaviour; not for game code.
    void OnComponentAdded(SceneObject& object, Component& component);
    void OnActiveChanged(SceneObject& object, bool wasActive);
    void OnEnabledChanged(Behaviour& behaviour);

private:
    template <class T>
    static T* As(Behaviour& behaviour) {
        if constexpr (std::is_base_of_v<T, Behaviour>)
            return &behaviour;
        else
            return dynamic_cast<T*>(&behaviour);
    }
    using Hook = void (Behaviour::*)();

    SceneObject& Construct(const Template& recipe, Transform* parent, const glm::vec3* position,
                           const glm::quat* rotation);
    void ApplySceneLoads();
    std::unique_ptr<Scene> BuildScene(const std::string& name);
    void SwapActiveScene(std::unique_ptr<Scene> next);
    void Awaken(SceneObject& object);
    void Disable(SceneObject& object);
    void RunPendingStarts();
    void CallAll(Hook hook);
    void Call(Behaviour& behaviour, Hook hook, const char* hookName);
    void MarkDestroyed(SceneObject& object);
    void TearDown(SceneObject& object);
    void FlushDestroyed();
    void DestroyScene(Scene& scene);
    bool IsConstructing(const SceneObject& object) const;

    std::unique_ptr<Scene> _active;
    std::unique_ptr<Scene> _persistent;
    std::map<std::string, SceneBuilder> _builders;
    std::string _pendingLoad;
    std::shared_ptr<AsyncSceneLoad> _asyncLoad;
    std::unique_ptr<Scene> _asyncScene;
    Scene* _buildTarget = nullptr;
    // Roots of templates being built: their objects wake once the build is over.
    std::vector<SceneObject*> _constructing;

    std::vector<SceneObject*> _pendingDestroy;
    std::vector<Handle<Behaviour>> _startQueue;
    std::vector<Behaviour*> _walk;

    TweenScheduler _tweens;
    RoutineRunner _routines;
    MainThreadQueue _mainThread;
    std::vector<std::unique_ptr<EngineSystem>> _systems;

    int _frameCount = 0;
    std::uint64_t _phase = 0;
    float _time = 0.0f;
    float _deltaTime = 0.0f;
    double _fixedAccumulator = 0.0;
    int _targetFrameRate = 60;
    bool _decorationsResting = false;
    double _frameDue = std::numeric_limits<double>::infinity();
    bool _awaitingWorker = false;
    Engine* _previous = nullptr;
};

// Free functions for game code; each acts on the current engine.
SceneObject& Instantiate(const Template& recipe, Transform* parent = nullptr);
SceneObject& Instantiate(const Template& recipe, const glm::vec3& position, const glm::quat& rotation,
                         Transform* parent = nullptr);
void Destroy(SceneObject& object);
void DontDestroyOnLoad(SceneObject& object);
template <class T>
T* FindAnyObjectOfType() {
    Engine* engine = Engine::Current();
    return engine ? engine->FindAnyObjectOfType<T>() : nullptr;
}
template <class T>
int CountObjectsOfType() {
    Engine* engine = Engine::Current();
    return engine ? engine->CountObjectsOfType<T>() : 0;
}

// The long-lived controllers' rule, called from their Awake: the object survives scene loads, and a
// second copy (the one a reloaded scene brings) destroys itself before it starts. True for that copy.
template <class T>
bool KeepOnlyTheFirst(T& self) {
    Engine& engine = *Engine::Current();
    engine.DontDestroyOnLoad(self.Object());
    if (engine.CountObjectsOfType<T>() < 2) return false;
    engine.Destroy(self.Object());
    return true;
}

// The frame clock as game code reads it.
struct Time {
    static float deltaTime();
    // The frame's time for decorative motion: deltaTime, or 0 while decorations rest.
    static float decorationDeltaTime();
    static float time();
    static int frameCount();
};

}  // namespace quorvale
