#pragma once
// A component with lifecycle hooks the runtime calls: Awake, OnEnable, Start, FixedUpdate, Update,
// LateUpdate, OnDisable, OnDestroy, in that order over an object's life.
#include "platform/runtime/Component.h"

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

private:
    friend class Engine;
    bool _enabled = true;
    bool _awoken = false;
    bool _onEnableCalled = false;
    bool _started = false;
};

}  // namespace quorvale
