/*
 * Builds scene objects, attaches components and keeps each scene's per-hook lists of behaviours
 * sorted. Attaching records the component in the object, files behaviours with the scene and then
 * tells the current engine, if there is one. Object order and position within the object decide
 * where a behaviour stands in the lists.
 */
#include "platform/runtime/SceneObject.h"

#include "platform/runtime/Engine.h"

#include <algorithm>

namespace quorvale {

std::uint64_t Scene::NextOrder() {
    // One counter serves object orders and scene versions alike, so the numbers have gaps but
    // never repeat.
    static std::uint64_t next = 0;
    return next++;
}

SceneObject::SceneObject(std::string objectName, Scene& scene)
    : name(std::move(objectName)), _scene(&scene), _order(Scene::NextOrder()), _transform(*this) {}

SceneObject::~SceneObject() = default;

bool SceneObject::ActiveInHierarchy() const {
    for (const Transform* at = &_transform; at; at = at->Parent())
        if (!at->Object()._activeSelf) return false;
    return true;
}

void SceneObject::SetActive(bool active) {
    if (active == _activeSelf) return;
    // Read before the flag flips, as the old state cannot be worked out afterwards; under an
    // inactive parent it is false either way.
    const bool wasActive = ActiveInHierarchy();
    _activeSelf = active;
    if (Engine* engine = Engine::Current()) engine->OnActiveChanged(*this, wasActive);
}

void SceneObject::Attach(std::unique_ptr<Component> component) {
    component->_object = this;
    Component& added = *component;
    added.OnAttached();
    if (auto* behaviour = dynamic_cast<Behaviour*>(&added)) {
        // Must come before AddHooked, which looks the behaviour up in this list to find its
        // position.
        _behaviours.push_back(behaviour);
        _scene->AddHooked(*behaviour);
    }
    _components.push_back(std::move(component));
    if (added.Listed()) _scene->Changed();
    if (Engine* engine = Engine::Current()) engine->OnComponentAdded(*this, added);
}

namespace {

// Where a behaviour stands in a walk over the objects: its object's place, then its own.
std::pair<std::uint64_t, std::size_t> WalkPosition(const Behaviour& behaviour) {
    const SceneObject& object = behaviour.Object();
    const auto& own = object.Behaviours();
    const auto at = std::find(own.begin(), own.end(), &behaviour);
    return {object.Order(), static_cast<std::size_t>(at - own.begin())};
}

}  // namespace

void Scene::AddHooked(Behaviour& behaviour) {
    const auto position = WalkPosition(behaviour);
    for (const Behaviour::Hook hook : {Behaviour::kFixedUpdate, Behaviour::kUpdate, Behaviour::kLateUpdate}) {
        if (!(behaviour._hooks & hook)) continue;
        auto& list = _hooked[HookIndex(hook)];
        // Mostly the newest object's: then it goes at the end.
        auto at = list.end();
        while (at != list.begin() && WalkPosition(**(at - 1)) > position) --at;
        // With (5,0) and (7,0) listed, a behaviour at (5,1) steps back past (7,0) and lands
        // between them.
        list.insert(at, &behaviour);
    }
}

// Reads the owner through each listed behaviour, so those behaviours must still exist when this is
// called.
void Scene::RemoveHooked(const SceneObject& object) {
    for (auto& list : _hooked)
        std::erase_if(list, [&](const Behaviour* behaviour) { return &behaviour->Object() == &object; });
}

}  // namespace quorvale
