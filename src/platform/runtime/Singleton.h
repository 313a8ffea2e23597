#pragma once
// One globally reachable instance per controller class: found among the live objects, or made on
// demand on an object that survives scene loads.
#include "core/TypeName.h"
#include "platform/log/Log.h"
#include "platform/runtime/Engine.h"

#include <mutex>

namespace quorvale {

template <class T>
class Singleton : public Behaviour {
public:
    // The one instance of T; nullptr only when no engine is running to create it in.
    static T* Instance() {
        // Re-entrant: a controller's own start-up (Awake while it is being created) may read Instance.
        std::lock_guard lock(_lock);
        if (T* remembered = _instance.Get()) return remembered;

        Engine* engine = Engine::Current();
        if (!engine) return nullptr;
        _instance = Handle<T>(engine->FindAnyObjectOfType<T>());
        if (engine->CountObjectsOfType<T>() > 1) {
            Log::Error(
                "[Singleton] Something went really wrong  - there should never be more than 1 singleton! Reopening "
                "the scene might fix it.");
            return _instance.Get();
        }
        if (!_instance) {
            SceneObject& holder = engine->CreateObject("");
            T& created = holder.AddComponent<T>();
            _instance = Handle<T>(&created);
            holder.name = "(singleton) " + TypeName<T>();
            engine->DontDestroyOnLoad(holder);
            Log::Info("[Singleton] An instance of " + TypeName<T>() + " is needed in the scene, so '" +
                      holder.ToString() + "' was created to survive scene loads.");
        }
        return _instance.Get();
    }

private:
    static inline Handle<T> _instance;
    static inline std::recursive_mutex _lock;
};

}  // namespace quorvale
