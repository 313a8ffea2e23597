/*
 * Runs the life of scene objects: they are built into a scene, woken, started, stepped frame by
 * frame, and at last torn down and freed. Frame fixes the order of that work, and the flags
 * _awoken, _onEnableCalled and _started on a behaviour record which hooks it has had. Hooks may
 * create, disable or destroy objects while lists are being walked, so Destroy only marks and
 * queues an object, and FlushDestroyed frees it at the end of the frame. Objects of a template or
 * scene still being built stay asleep until the build is over, when Awaken goes through them.
 */
#include "platform/runtime/Engine.h"

#include "platform/log/Log.h"

#include <algorithm>
#include <cassert>
#include <exception>

namespace quorvale {

namespace {
Engine* g_current = nullptr;
}

Engine::Engine()
    : _active(std::make_unique<Scene>("Untitled")), _persistent(std::make_unique<Scene>("DontDestroyOnLoad")) {
    // Loaded from the start: IsConstructing counts an object of an unloaded scene as still being
    // built, so nothing created here would wake.
    _active->_loaded = true;
    _persistent->_loaded = true;
    // Engines nest: the newest is current, and its destructor brings back the one before it.
    _previous = g_current;
    g_current = this;
}

Engine::~Engine() {
    // Tweens and routines stop before the scenes go, as they may refer to objects freed below.
    _tweens.KillAll();
    _routines.StopAll();
    if (_asyncScene) DestroyScene(*_asyncScene);
    DestroyScene(*_active);
    DestroyScene(*_persistent);
    // Systems go after the scenes, because TearDown still reports each object to them.
    _systems.clear();
    if (g_current == this) g_current = _previous;
}

Engine* Engine::Current() { return g_current; }

// ---- scenes ----

void Engine::RegisterScene(const std::string& name, SceneBuilder builder) { _builders[name] = std::move(builder); }

bool Engine::HasScene(const std::string& name) const { return _builders.count(name) != 0; }

bool Engine::LoadScene(const std::string& name) {
    if (!HasScene(name)) {
        Log::Error("Scene '{}' cannot be loaded: no such scene", name);
        return false;
    }
    // Only the name is kept until ApplySceneLoads runs, so a second call before the next frame
    // replaces the first.
    _pendingLoad = name;
    return true;
}

std::shared_ptr<AsyncSceneLoad> Engine::LoadSceneAsync(const std::string& name) {
    if (!HasScene(name)) {
        Log::Error("Scene '{}' cannot be loaded: no such scene", name);
        return nullptr;
    }
    // A scene built for an earlier request but not yet swapped in is discarded. The caller's
    // handle to that request never gets isDone.
    if (_asyncScene) DestroyScene(*_asyncScene);
    _asyncScene.reset();
    _asyncLoad = std::make_shared<AsyncSceneLoad>();
    _asyncLoad->sceneName = name;
    return _asyncLoad;
}

// While the builder runs, objects created without a parent land in this scene through
// _buildTarget. The outer target is put back afterwards, so builds can nest. A builder that throws
// a standard exception still yields a scene, holding whatever was made before the throw.
std::unique_ptr<Scene> Engine::BuildScene(const std::string& name) {
    auto scene = std::make_unique<Scene>(name);
    Scene* outerTarget = _buildTarget;
    _buildTarget = scene.get();
    try {
        _builders.at(name)(*scene);
    } catch (const std::exception& error) {
        Log::Error("Scene '{}' failed to build: {}", name, error.what());
    }
    _buildTarget = outerTarget;
    return scene;
}

void Engine::SwapActiveScene(std::unique_ptr<Scene> next) {
    // The old scene's OnDisable and OnDestroy hooks run while it is still the active one; the new
    // scene wakes only after they are done.
    DestroyScene(*_active);
    _active = std::move(next);
    // Must come before the waking below, since Awaken ignores objects of a scene that is not
    // loaded.
    _active->_loaded = true;
    // Wake in creation order, each root with its children.
    std::vector<SceneObject*> roots;
    // Roots are collected first because an Awake hook may create objects or move them to the
    // persistent scene, which changes _objects during a walk over it.
    for (const auto& object : _active->_objects)
        if (!object->GetTransform().Parent()) roots.push_back(object.get());
    for (SceneObject* root : roots)
        if (!root->IsDestroyed()) Awaken(*root);
}

// Takes an asynchronous load one stage per frame: one call builds the scene, and a later one swaps
// it in if activation is allowed. Such a load therefore needs at least two frames.
void Engine::ApplySceneLoads() {
    if (!_pendingLoad.empty()) {
        std::string name;
        // Emptying the member before the build keeps a LoadScene call made by the builder or a
        // waking hook; it is applied next frame.
        name.swap(_pendingLoad);
        SwapActiveScene(BuildScene(name));
    }
    if (!_asyncLoad) return;
    if (!_asyncScene) {
        _asyncScene = BuildScene(_asyncLoad->sceneName);
        _asyncLoad->progress = 0.9f;
    } else if (_asyncLoad->allowSceneActivation) {
        // Taken out of the member before the swap, so a hook that starts another asynchronous load
        // sets up a new request without disturbing this one.
        auto load = std::move(_asyncLoad);
        SwapActiveScene(std::move(_asyncScene));
        load->progress = 1.0f;
        load->isDone = true;
    }
}

// ---- objects ----

SceneObject& Engine::CreateObject(const std::string& name, Transform* parent) {
    // A child belongs to its parent's scene whatever is being built; only a root goes to the build
    // target or, without one, the active scene.
    Scene* scene = parent ? &parent->Object().GetScene() : (_buildTarget ? _buildTarget : _active.get());
    scene->_objects.push_back(std::make_unique<SceneObject>(name, *scene));
    SceneObject& created = *scene->_objects.back();
    if (parent) created.GetTransform().SetParent(parent, false);
    return created;
}

SceneObject& Engine::Instantiate(const Template& recipe, Transform* parent) {
    return Construct(recipe, parent, nullptr, nullptr);
}

SceneObject& Engine::Instantiate(const Template& recipe, const glm::vec3& position, const glm::quat& rotation,
                                 Transform* parent) {
    return Construct(recipe, parent, &position, &rotation);
}

SceneObject& Engine::Construct(const Template& recipe, Transform* parent, const glm::vec3* position,
                               const glm::quat* rotation) {
    SceneObject& root = CreateObject(recipe.name, parent);
    // While the root is listed here, components added below it get no Awake, so the recipe can
    // finish setting them up first.
    _constructing.push_back(&root);
    if (recipe.build) {
        try {
            recipe.build(root);
        } catch (const std::exception& error) {
            Log::Error("Template '{}' failed to build: {}", recipe.name, error.what());
        }
    }
    // Applied after the recipe, so they override what it set, and before waking, so Awake already
    // sees the final place.
    if (position) root.GetTransform().SetPosition(*position);
    if (rotation) root.GetTransform().SetRotation(*rotation);
    _constructing.pop_back();
    // A template built under another one's unfinished root is left asleep here; the outer Awaken
    // reaches it as a child.
    if (!IsConstructing(root)) Awaken(root);
    return root;
}

// Being under construction is inherited: the walk up the parents finds a listed root at any height
// above the object.
bool Engine::IsConstructing(const SceneObject& object) const {
    if (!object.GetScene().IsLoaded()) return true;
    for (const Transform* at = &object.GetTransform(); at; at = at->Parent())
        if (std::find(_constructing.begin(), _constructing.end(), &at->Object()) != _constructing.end()) return true;
    return false;
}

void Engine::Destroy(SceneObject& object) {
    if (object.IsDestroyed()) return;
    MarkDestroyed(object);
    // Only the top object is queued; its children are marked with it and torn down through it. The
    // check above keeps an object from being queued twice.
    _pendingDestroy.push_back(&object);
}

// Dropping the life tokens makes the object count as destroyed at once, though its memory stays.
// Tweens are killed under three kinds of target, the object, its transform and its components, so
// that none goes on driving something destroyed.
void Engine::MarkDestroyed(SceneObject& object) {
    object._life.reset();
    for (auto& component : object._components) component->_life.reset();
    _tweens.Kill(&object);
    _tweens.Kill(&object.GetTransform());
    for (auto& component : object._components) _tweens.Kill(component.get());
    for (Transform* child : object.GetTransform().Children())
        if (!child->Object().IsDestroyed()) MarkDestroyed(child->Object());
}

void Engine::TearDown(SceneObject& object) {
    // Children first lose their hooks, then the parent; memory is freed by the caller.
    for (Transform* child : std::vector<Transform*>(object.GetTransform().Children())) TearDown(child->Object());
    // Walked by index, because a hook may add a behaviour and make the vector reallocate. The
    // flags are cleared before each call, so a hook is not repeated if teardown comes by again. A
    // behaviour that never woke gets no OnDestroy.
    for (std::size_t i = 0; i < object._behaviours.size(); ++i) {
        Behaviour* behaviour = object._behaviours[i];
        if (behaviour->_onEnableCalled) {
            behaviour->_onEnableCalled = false;
            Call(*behaviour, &Behaviour::OnDisable, "OnDisable");
        }
        if (behaviour->_awoken) {
            behaviour->_awoken = false;
            Call(*behaviour, &Behaviour::OnDestroy, "OnDestroy");
        }
    }
    // Systems hear of the object after its hooks have run but while its memory is still valid.
    for (auto& system : _systems) system->OnObjectDestroyed(object);
}

// Works in rounds: a hook that destroys more objects refills the queue, and the loop ends once a
// round leaves it empty.
void Engine::FlushDestroyed() {
    while (!_pendingDestroy.empty()) {
        std::vector<SceneObject*> batch;
        batch.swap(_pendingDestroy);
        std::vector<Scene*> touched;
        for (SceneObject* object : batch) {
            // A parent destroyed in the same batch already took this object down with it.
            bool ancestorQueued = false;
            // With a parent and its child both in the batch, the child is skipped here, as the
            // parent's TearDown runs its hooks.
            for (Transform* up = object->GetTransform().Parent(); up; up = up->Parent())
                ancestorQueued |= std::find(batch.begin(), batch.end(), &up->Object()) != batch.end();
            if (ancestorQueued) continue;
            TearDown(*object);
            object->GetTransform().SetParent(nullptr, false);
            touched.push_back(&object->GetScene());
        }
        // Free every destroyed object of the touched scenes; one destroyed by a hook above waits
        // in the queue for the next round.
        auto freeable = [&](const std::unique_ptr<SceneObject>& o) {
            return o->IsDestroyed() &&
                   std::find(_pendingDestroy.begin(), _pendingDestroy.end(), o.get()) == _pendingDestroy.end();
        };
        for (Scene* scene : touched) {
            // Links are cut in a pass of their own before the erasing below, so that a transform
            // that stays is not left pointing at a freed one.
            for (const auto& object : scene->_objects) {
                if (!freeable(object)) continue;
                for (Transform* child : std::vector<Transform*>(object->GetTransform().Children()))
                    child->SetParent(nullptr, false);
                object->GetTransform().SetParent(nullptr, false);
            }
        }
        for (Scene* scene : touched) {
            // The hook lists hold plain pointers and the test reads the behaviour's object, so
            // they are pruned before the objects are freed.
            for (auto& list : scene->_hooked)
                std::erase_if(list, [&](const Behaviour* behaviour) {
                    const SceneObject& object = behaviour->Object();
                    return object.IsDestroyed() &&
                           std::find(_pendingDestroy.begin(), _pendingDestroy.end(), &object) == _pendingDestroy.end();
                });
            auto& objects = scene->_objects;
            objects.erase(std::remove_if(objects.begin(), objects.end(), freeable), objects.end());
            scene->Changed();
        }
    }
}

void Engine::DestroyScene(Scene& scene) {
    // Everything is marked before the first hook runs, so a hook that looks at another object of
    // the scene already finds it destroyed.
    for (const auto& object : scene._objects)
        if (!object->IsDestroyed()) MarkDestroyed(*object);
    // A scene that was never loaded never woke its behaviours, so it is freed without hooks or
    // notices to the systems.
    if (scene._loaded) {
        for (const auto& object : scene._objects)
            if (!object->GetTransform().Parent()) TearDown(*object);
    }
    // These objects are freed below; left in the queue, they would be read by the next
    // FlushDestroyed.
    _pendingDestroy.erase(std::remove_if(_pendingDestroy.begin(), _pendingDestroy.end(),
                                         [&](SceneObject* o) { return &o->GetScene() == &scene; }),
                          _pendingDestroy.end());
    // Before freeing, no transform may point at a freed one. Links to objects of other scenes are
    // undone properly, so those objects and their watchers hear of it; links within the scene are
    // just dropped, as both ends go.
    const auto elsewhere = [&](const Transform* transform) { return &transform->Object().GetScene() != &scene; };
    for (const auto& object : scene._objects) {
        Transform& transform = object->GetTransform();
        if (transform.Parent() && elsewhere(transform.Parent())) transform.SetParent(nullptr, false);
        const auto& children = transform.Children();
        if (std::any_of(children.begin(), children.end(), elsewhere))
            for (Transform* child : std::vector<Transform*>(children))
                if (elsewhere(child)) child->SetParent(nullptr, false);
    }
    for (const auto& object : scene._objects) object->GetTransform().DropLinks();
    for (auto& list : scene._hooked) list.clear();
    scene._objects.clear();
    scene.Changed();
    scene._loaded = false;
}

void Engine::DontDestroyOnLoad(SceneObject& object) {
    if (object.IsDestroyed() || &object.GetScene() == _persistent.get()) return;
    // Detached first, or the object would still hang under a parent that goes with its scene.
    object.GetTransform().SetParent(nullptr, true);
    // The list grows while it is walked, which gathers the whole subtree with parents ahead of
    // their children.
    std::vector<SceneObject*> subtree{&object};
    for (std::size_t i = 0; i < subtree.size(); ++i)
        for (Transform* child : subtree[i]->GetTransform().Children()) subtree.push_back(&child->Object());
    Scene& from = object.GetScene();
    for (SceneObject* moving : subtree) {
        auto it = std::find_if(from._objects.begin(), from._objects.end(),
                               [&](const std::unique_ptr<SceneObject>& o) { return o.get() == moving; });
        assert(it != from._objects.end());
        from.RemoveHooked(*moving);
        // Only the owning pointer moves. The object keeps its address, so pointers and handles to
        // it stay good.
        _persistent->_objects.push_back(std::move(*it));
        from._objects.erase(it);
        moving->_scene = _persistent.get();
        moving->_order = Scene::NextOrder();
        for (Behaviour* behaviour : moving->_behaviours) _persistent->AddHooked(*behaviour);
    }
    from.Changed();
    _persistent->Changed();
    // An object moved out of a scene still being built wakes now: the persistent scene runs.
    if (!from.IsLoaded() && !IsConstructing(object)) Awaken(object);
}

// Covers the persistent scene first, then the active one; a scene waiting for activation is left
// out. Disabled behaviours are visited too, as only the object has to be active. The visitor must
// not create or move objects, because the walk runs over the scenes' own lists.
void Engine::VisitLiveBehaviours(const std::function<bool(Behaviour&)>& visitor) {
    for (Scene* scene : {_persistent.get(), _active.get()}) {
        for (const auto& object : scene->_objects) {
            if (object->IsDestroyed() || !object->ActiveInHierarchy()) continue;
            for (Behaviour* behaviour : object->_behaviours)
                if (!behaviour->IsDestroyed() && !visitor(*behaviour)) return;
        }
    }
}

// ---- lifecycle ----

void Engine::Call(Behaviour& behaviour, Hook hook, const char* hookName) {
    // A standard exception from one hook is logged and goes no further, so the other behaviours
    // still get their turn.
    try {
        (behaviour.*hook)();
    } catch (const std::exception& error) {
        Log::Error("{} of '{}' failed: {}", hookName, behaviour.Object().name, error.what());
    }
}

// Wakes an object and then its children, giving each behaviour Awake and OnEnable before the next
// behaviour gets either. It can run again on the same object, since the flags skip what was
// already called. Inactive objects are passed over and get their Awake when they first become
// active.
void Engine::Awaken(SceneObject& object) {
    if (object.IsDestroyed() || !object.GetScene().IsLoaded() || !object.ActiveInHierarchy()) return;
    for (std::size_t i = 0; i < object._behaviours.size() && !object.IsDestroyed(); ++i) {
        Behaviour* behaviour = object._behaviours[i];
        if (behaviour->IsDestroyed()) continue;
        if (!behaviour->_awoken) {
            behaviour->_awoken = true;
            Call(*behaviour, &Behaviour::Awake, "Awake");
        }
        // Checked anew because Awake may have disabled or destroyed the behaviour, deactivated the
        // object, or already brought on OnEnable by toggling the behaviour.
        if (behaviour->_enabled && !behaviour->_onEnableCalled && !behaviour->IsDestroyed() &&
            object.ActiveInHierarchy()) {
            behaviour->_onEnableCalled = true;
            Call(*behaviour, &Behaviour::OnEnable, "OnEnable");
            // May queue a behaviour twice if it is switched off and on before its start;
            // RunPendingStarts goes by _started and runs Start once.
            if (!behaviour->_started) _startQueue.emplace_back(behaviour);
        }
    }
    for (Transform* child : std::vector<Transform*>(object.GetTransform().Children())) Awaken(child->Object());
}

// Leaves _awoken and _started set, so reactivation brings OnEnable again but not a second Awake or
// Start. Destroyed behaviours are skipped, as TearDown gives them their OnDisable.
void Engine::Disable(SceneObject& object) {
    for (std::size_t i = 0; i < object._behaviours.size(); ++i) {
        Behaviour* behaviour = object._behaviours[i];
        if (behaviour->_onEnableCalled && !behaviour->IsDestroyed()) {
            behaviour->_onEnableCalled = false;
            Call(*behaviour, &Behaviour::OnDisable, "OnDisable");
        }
    }
    for (Transform* child : std::vector<Transform*>(object.GetTransform().Children())) Disable(child->Object());
}

void Engine::OnComponentAdded(SceneObject& object, Component& component) {
    auto* behaviour = dynamic_cast<Behaviour*>(&component);
    // During a build or on an inactive object nothing is called yet; Awaken catches up when the
    // build ends or the object becomes active.
    if (!behaviour || IsConstructing(object) || object.IsDestroyed() || !object.ActiveInHierarchy()) return;
    behaviour->_awoken = true;
    Call(*behaviour, &Behaviour::Awake, "Awake");
    if (behaviour->_enabled && !behaviour->IsDestroyed() && object.ActiveInHierarchy()) {
        behaviour->_onEnableCalled = true;
        Call(*behaviour, &Behaviour::OnEnable, "OnEnable");
        _startQueue.emplace_back(behaviour);
    }
}

void Engine::OnActiveChanged(SceneObject& object, bool wasActive) {
    if (object.IsDestroyed() || IsConstructing(object)) return;
    // Compares the state in the hierarchy: switching on a child under an inactive parent gives
    // false before and after, so no hook runs.
    const bool isActive = object.ActiveInHierarchy();
    if (isActive && !wasActive) Awaken(object);
    if (!isActive && wasActive) Disable(object);
}

void Engine::OnEnabledChanged(Behaviour& behaviour) {
    SceneObject& object = behaviour.Object();
    // Before Awake a change only sets the flag, which Awaken reads later.
    if (behaviour.IsDestroyed() || IsConstructing(object) || !object.ActiveInHierarchy() || !behaviour._awoken) return;
    if (behaviour._enabled && !behaviour._onEnableCalled) {
        behaviour._onEnableCalled = true;
        Call(behaviour, &Behaviour::OnEnable, "OnEnable");
        if (!behaviour._started) _startQueue.emplace_back(&behaviour);
    } else if (!behaviour._enabled && behaviour._onEnableCalled) {
        behaviour._onEnableCalled = false;
        Call(behaviour, &Behaviour::OnDisable, "OnDisable");
    }
}

void Engine::RunPendingStarts() {
    // Start may enable or create more behaviours; those join the queue and start in this pass.
    for (std::size_t i = 0; i < _startQueue.size(); ++i) {
        // The handle gives null for a behaviour destroyed since it was queued.
        Behaviour* behaviour = _startQueue[i].Get();
        // One that is disabled now loses its place, but _started stays false, so enabling it
        // queues it again.
        if (!behaviour || behaviour->_started || !behaviour->IsActiveAndEnabled()) continue;
        behaviour->_started = true;
        Call(*behaviour, &Behaviour::Start, "Start");
    }
    _startQueue.clear();
}

// Takes only the three per-frame hooks, as anything other than Update or FixedUpdate is treated as
// LateUpdate.
void Engine::CallAll(Hook hook) {
    const Behaviour::Hook kind = hook == &Behaviour::Update        ? Behaviour::kUpdate
                                 : hook == &Behaviour::FixedUpdate ? Behaviour::kFixedUpdate
                                                                   : Behaviour::kLateUpdate;
    // Only the behaviours whose class has the hook, in the order a walk over the objects meets them.
    _walk.clear();
    // The callable behaviours are copied out first, since hooks may change the scenes' lists; one
    // added meanwhile waits for the next call. _walk is shared, so a hook must not lead back into
    // CallAll.
    for (Scene* scene : {_persistent.get(), _active.get()})
        for (Behaviour* behaviour : scene->_hooked[Scene::HookIndex(kind)]) {
            const SceneObject& object = behaviour->Object();
            // Requiring _started keeps a behaviour from being updated before its Start.
            if (object.IsDestroyed() || behaviour->IsDestroyed() || !behaviour->_started || !behaviour->_enabled ||
                !object.ActiveInHierarchy())
                continue;
            _walk.push_back(behaviour);
        }
    const char* name = kind == Behaviour::kUpdate ? "Update" : kind == Behaviour::kFixedUpdate ? "FixedUpdate" : "LateUpdate";
    // A behaviour destroyed or disabled earlier in the walk is skipped; its memory lives to frame end.
    for (Behaviour* behaviour : _walk)
        if (behaviour->IsActiveAndEnabled()) Call(*behaviour, hook, name);
}

// ---- frame ----

void Engine::Frame(float deltaSeconds) {
    ++_frameCount;
    ++_phase;
    // Requests for a frame hold for one frame only, so both are cleared before anything can ask
    // again.
    _frameDue = std::numeric_limits<double>::infinity();
    _awaitingWorker = false;
    // Loads and main-thread work come before RunPendingStarts, so objects they bring in start
    // within this same frame.
    ApplySceneLoads();
    for (auto& system : _systems) system->BeginFrame();
    _mainThread.Drain();
    RunPendingStarts();

    // A stall of 2 s adds only about 0.333 s: from an empty accumulator that makes 16 steps of
    // 0.02 s, with about 0.013 s carried over.
    _fixedAccumulator += std::min(deltaSeconds, kMaximumDeltaTime);
    // Absorbs rounding: at 0.0199995 a step still runs instead of slipping to the next frame, and
    // the accumulator goes just below zero.
    constexpr double kEpsilon = 1e-6;
    while (_fixedAccumulator + kEpsilon >= kFixedDeltaTime) {
        _fixedAccumulator -= kFixedDeltaTime;
        // FixedUpdate hooks read the fixed step as deltaTime; the frame's own value is set after
        // the loop.
        _deltaTime = kFixedDeltaTime;
        CallAll(&Behaviour::FixedUpdate);
        // Physics follows the FixedUpdate hooks, so a step works with what they have just set.
        for (auto& system : _systems) system->PhysicsStep(kFixedDeltaTime);
        RunPendingStarts();
    }

    // Not capped, unlike the fixed steps: after a long stall Update, tweens and routines get the
    // whole time.
    _deltaTime = deltaSeconds;
    _time += deltaSeconds;
    // No starts are run from here on, so a behaviour created in Update or later gets its Start
    // next frame.
    CallAll(&Behaviour::Update);
    _tweens.Update(deltaSeconds);
    ++_phase;
    _routines.Update(deltaSeconds);
    CallAll(&Behaviour::LateUpdate);
    for (auto& system : _systems) system->EndFrame();
    FlushDestroyed();
}

double Engine::SecondsUntilDue() const {
    if (!_pendingLoad.empty() || _asyncLoad || !_startQueue.empty() || !_pendingDestroy.empty() ||
        !_mainThread.IsEmpty())
        return 0.0;
    // The nearest of all sources wins: a tween due in 0.5 s and a frame requested in 0.25 s give
    // 0.25.
    double due = std::min({_tweens.SecondsUntilDue(), _routines.SecondsUntilDue(), _frameDue});
    for (const auto& system : _systems) due = std::min(due, system->SecondsUntilDue());
    return due;
}

bool Engine::IsSettled(double horizon) const {
    if (!_pendingLoad.empty() || _asyncLoad || !_startQueue.empty() || !_pendingDestroy.empty() ||
        !_mainThread.IsEmpty() || _awaitingWorker)
        return false;
    // _frameDue is left out on purpose: a frame requested in 0.25 s does not unsettle the game,
    // while a worker check does through _awaitingWorker.
    double due = std::min(_tweens.SecondsUntilDue(), _routines.SecondsUntilDue());
    for (const auto& system : _systems) due = std::min(due, system->SecondsUntilSettled());
    // Strictly later: something due exactly at the horizon still counts as unsettled.
    return due > horizon;
}

// ---- free functions ----

SceneObject& Instantiate(const Template& recipe, Transform* parent) {
    // Needs a current engine, as do the other functions here that act on objects; the clock
    // readers below return 0 without one.
    return Engine::Current()->Instantiate(recipe, parent);
}
SceneObject& Instantiate(const Template& recipe, const glm::vec3& position, const glm::quat& rotation,
                         Transform* parent) {
    return Engine::Current()->Instantiate(recipe, position, rotation, parent);
}
void Destroy(SceneObject& object) { Engine::Current()->Destroy(object); }
void DontDestroyOnLoad(SceneObject& object) { Engine::Current()->DontDestroyOnLoad(object); }

float Time::deltaTime() { return Engine::Current() ? Engine::Current()->DeltaTime() : 0.0f; }
float Time::decorationDeltaTime() {
    const Engine* engine = Engine::Current();
    return engine && !engine->DecorationsResting() ? engine->DeltaTime() : 0.0f;
}
float Time::time() { return Engine::Current() ? Engine::Current()->Time() : 0.0f; }
int Time::frameCount() { return Engine::Current() ? Engine::Current()->FrameCount() : 0; }

}  // namespace quorvale
