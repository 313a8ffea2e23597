#include "platform/runtime/SceneObject.h"

#include "platform/runtime/Engine.h"

namespace quorvale {

SceneObject::SceneObject(std::string objectName, Scene& scene)
    : name(std::move(objectName)), _scene(&scene), _transform(*this) {}

SceneObject::~SceneObject() = default;

bool SceneObject::ActiveInHierarchy() const {
    for (const Transform* at = &_transform; at; at = at->Parent())
        if (!at->Object()._activeSelf) return false;
    return true;
}

void SceneObject::SetActive(bool active) {
    if (active == _activeSelf) return;
    const bool wasActive = ActiveInHierarchy();
    _activeSelf = active;
    if (Engine* engine = Engine::Current()) engine->OnActiveChanged(*this, wasActive);
}

void SceneObject::Attach(std::unique_ptr<Component> component) {
    component->_object = this;
    Component& added = *component;
    if (auto* behaviour = dynamic_cast<Behaviour*>(&added)) _behaviours.push_back(behaviour);
    _components.push_back(std::move(component));
    if (Engine* engine = Engine::Current()) engine->OnComponentAdded(*this, added);
}

}  // namespace quorvale
