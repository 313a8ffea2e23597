#pragma once
// A node of a scene: name, tag, layer, active flag, a transform and its components.
#include "platform/runtime/Behaviour.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Handle.h"
#include "platform/runtime/Transform.h"

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace quorvale {

class Scene;

namespace detail {
// Whether T overrides the hook: its member is declared below Behaviour. A hook T keeps out of
// reach (private) counts as overridden.
#define QUORVALE_OVERRIDES(hook)                                                                   \
    template <class T>                                                                             \
    constexpr bool Overrides##hook() {                                                             \
        if constexpr (requires { &T::hook; })                                                     \
            return !std::is_same_v<decltype(&T::hook), void (Behaviour::*)()>;                     \
        else                                                                                       \
            return true;                                                                           \
    }
QUORVALE_OVERRIDES(FixedUpdate)
QUORVALE_OVERRIDES(Update)
QUORVALE_OVERRIDES(LateUpdate)
#undef QUORVALE_OVERRIDES
}  // namespace detail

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
        if constexpr (std::is_base_of_v<Behaviour, T>) {
            static_cast<Behaviour&>(added)._hooks =
                static_cast<std::uint8_t>((detail::OverridesFixedUpdate<T>() ? Behaviour::kFixedUpdate : 0) |
                                          (detail::OverridesUpdate<T>() ? Behaviour::kUpdate : 0) |
                                          (detail::OverridesLateUpdate<T>() ? Behaviour::kLateUpdate : 0));
        }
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
    // The object's place in its scene's object list, comparable with others of the same scene.
    std::uint64_t Order() const { return _order; }

private:
    friend class Engine;
    friend class Scene;
    void Attach(std::unique_ptr<Component> component);

    Scene* _scene;
    // Rises with every object made or moved into a scene: the order of its scene's object list.
    std::uint64_t _order;
    Transform _transform;
    bool _activeSelf = true;
    LifeToken _life = std::make_shared<char>(0);
    std::vector<std::unique_ptr<Component>> _components;
    std::vector<Behaviour*> _behaviours;
};

}  // namespace quorvale
