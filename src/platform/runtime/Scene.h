#pragma once
// A set of scene objects loaded and unloaded together. Objects are kept in creation order.
#include "platform/runtime/SceneObject.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quorvale {

class Scene {
public:
    explicit Scene(std::string name) : _name(std::move(name)) {}
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& Name() const { return _name; }
    // True once the scene is running: its objects get hooks and are found by type queries.
    bool IsLoaded() const { return _loaded; }
    const std::vector<std::unique_ptr<SceneObject>>& Objects() const { return _objects; }
    // Changes whenever an object leaves the scene or an object of it gets a listed component
    // (Component::Listed); never the same number twice, in any scene, so a list of the listed
    // components built at one version stands as long as the version does.
    std::uint64_t Version() const { return _version; }

private:
    friend class Engine;
    friend class SceneObject;
    static std::uint64_t NextOrder();
    static constexpr std::size_t kHookCount = 3;
    static constexpr std::size_t HookIndex(Behaviour::Hook hook) {
        return hook == Behaviour::kFixedUpdate ? 0 : hook == Behaviour::kUpdate ? 1 : 2;
    }
    // Files the behaviour under each hook it has, in scene order (object, then behaviour).
    void AddHooked(Behaviour& behaviour);
    // Takes every behaviour of the object out of the hook lists.
    void RemoveHooked(const SceneObject& object);

    void Changed() { _version = NextOrder(); }

    std::string _name;
    std::uint64_t _version = NextOrder();
    bool _loaded = false;
    std::vector<std::unique_ptr<SceneObject>> _objects;
    // Per hook, the behaviours that have it, in the order a walk over the objects meets them.
    std::array<std::vector<Behaviour*>, kHookCount> _hooked;
};

}  // namespace quorvale
