#pragma once
// A recipe that builds an object tree: what a saved template is in a scene editor.
#include <functional>
#include <string>

namespace quorvale {

class SceneObject;

struct Template {
    std::string name;
    // Fills the freshly created root: components, children, field values, local transform.
    std::function<void(SceneObject& root)> build;

    bool IsSet() const { return static_cast<bool>(build); }
};

}  // namespace quorvale
