#pragma once
// A node of a scene: name, tag, layer, active flag, a transform and its components.
#include "platform/runtime/Behaviour.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Handle.h"
#include "platform/runtime/Transform.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace quorvale {

class Scene;

class SceneObject {
public:
    SceneObject(std::string name, Scene& scene);
    ~SceneObject();
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    std::string name;
    std::string tag = "Untagged";
    int layer = 0;

    Transform& GetTransform() { return _transform; }
    const Transform& GetTransform() const { return _transform; }
    Scene& GetScene() const { return *_scene; }

    bool ActiveSelf() const { return _activeSelf; }
    bool ActiveInHierarchy() const;
    // Activating runs Awake (the first time) and OnEnable on its behaviours; deactivating, OnDisable.
    void SetActive(bool active);

    std::weak_ptr<char> Life() const { return _life; }
    bool IsDestroyed() const { return !_life; }
    // The object's text form: its name.
    std::string ToString() const { return name; }

    // Adds a component; a behaviour added to a live, active object is woken at once.
    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& added = *owned;
        Attach(std::move(owned));
        return added;
    }

    template <class T>
    T* GetComponent() const {
        for (const auto& component : _components)
            if (auto* found = dynamic_cast<T*>(component.get()); found && !component->IsDestroyed()) return found;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> found;
        for (const auto& component : _components)
            if (auto* typed = dynamic_cast<T*>(component.get()); typed && !component->IsDestroyed())
                found.push_back(typed);
        return found;
    }
    // Looks on this object first, then depth first through its children.
    template <class T>
    T* GetComponentInChildren() const {
        if (T* own = GetComponent<T>()) return own;
        for (Transform* child : _transform.Children())
            if (T* found = child->Object().GetComponentInChildren<T>()) return found;
        return nullptr;
    }

    const std::vector<std::unique_ptr<Component>>& Components() const { return _components; }
    // The behaviours among the components, in the order added.
    const std::vector<Behaviour*>& Behaviours() const { return _behaviours; }

private:
    friend class Engine;
    friend class Scene;
    void Attach(std::unique_ptr<Component> component);

    Scene* _scene;
    Transform _transform;
    bool _activeSelf = true;
    LifeToken _life = std::make_shared<char>(0);
    std::vector<std::unique_ptr<Component>> _components;
    std::vector<Behaviour*> _behaviours;
};

}  // namespace quorvale
