#pragma once
// A set of scene objects loaded and unloaded together. Objects are kept in creation order.
#include "platform/runtime/SceneObject.h"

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

private:
    friend class Engine;
    std::string _name;
    bool _loaded = false;
    std::vector<std::unique_ptr<SceneObject>> _objects;
};

}  // namespace quorvale
