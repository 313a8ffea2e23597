#pragma once
// A component with lifecycle hooks the runtime calls: Awake, OnEnable, Start, FixedUpdate, Update,
// LateUpdate, OnDisable, OnDestroy, in that order over an object's life.
#include "platform/runtime/Component.h"

#include <cstdint>
#include <string>

namespace quorvale {

class Routine;
struct Contact;

class Behaviour : public Component {
public:
    // Enabling or disabling calls OnEnable or OnDisable when the object is active.
    void SetEnabled(bool enabled);
    bool IsEnabled() const { return _enabled; }
    // Enabled, on an object that is active in its hierarchy, not destroyed.
    bool IsActiveAndEnabled() const;

    // Runs a coroutine owned by this behaviour: it ends, unresumed, when the object goes.
    void StartRoutine(Routine routine);
    void StopAllRoutines();

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    // Contact events from the physics step: another body began or stopped touching this object.
    virtual void OnContactBegin(const Contact& /*contact*/) {}
    virtual void OnContactEnd(const Contact& /*contact*/) {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    // The per-frame hooks a behaviour may have, as bits; the engine calls each hook only on the
    // behaviours whose class overrides it.
    enum Hook : std::uint8_t { kFixedUpdate = 1, kUpdate = 2, kLateUpdate = 4, kAllHooks = 7 };

private:
    friend class Engine;
    friend class Scene;
    friend class SceneObject;
    // Set by AddComponent from the class; all of them when it cannot tell.
    std::uint8_t _hooks = kAllHooks;
    bool _enabled = true;
    bool _awoken = false;
    bool _onEnableCalled = false;
    bool _started = false;
};

}  // namespace quorvale
