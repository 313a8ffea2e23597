#pragma once
// Base of everything attached to a scene object: behaviours, colliders, bodies, renderers.
#include "platform/runtime/Handle.h"

#include <memory>

namespace quorvale {

class SceneObject;
class Transform;

class Component {
public:
    Component() = default;
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    SceneObject& Object() const { return *_object; }
    Transform& GetTransform() const;
    // Alive until the component or its object is destroyed.
    std::weak_ptr<char> Life() const { return _life; }
    bool IsDestroyed() const { return !_life; }
    // Whether lists kept over a scene look for components of this kind (the canvas's widgets):
    // attaching one gives the scene a new version (Scene::Version).
    virtual bool Listed() const { return false; }

protected:
    // Called once the component belongs to its object (Object() and GetTransform() work).
    virtual void OnAttached() {}

private:
    friend class SceneObject;
    friend class Engine;
    SceneObject* _object = nullptr;
    LifeToken _life = std::make_shared<char>(0);
};

}  // namespace quorvale
