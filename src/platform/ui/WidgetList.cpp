/*
 * Gathers the widgets and overlays of the persistent and active scenes into flat lists on every
 * call. The pass over all components, with its casts, runs again only when a scene's address or
 * version differs from the remembered walk. Active, destroyed and shown states are tested afresh
 * each time.
 */
#include "platform/ui/WidgetList.h"

#include "platform/runtime/Engine.h"
#include "platform/runtime/Scene.h"
#include "platform/runtime/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Overlay.h"

#include <algorithm>

namespace quorvale {

void WidgetList::Collect(Engine& engine) {
    shown.clear();
    buttons.clear();
    fields.clear();
    overlays.clear();
    // Paired by index with _walks, so both must keep the same length and order.
    const Scene* scenes[] = {&engine.PersistentScene(), &engine.ActiveScene()};
    for (std::size_t i = 0; i < _walks.size(); ++i) {
        const Scene& scene = *scenes[i];
        Walk& walk = _walks[i];
        // Versions are never reused, so a scene freed and another made at its address differ too.
        if (walk.scene != &scene || walk.version != scene.Version()) {
            walk.scene = &scene;
            walk.version = scene.Version();
            // The walk holds raw pointers, so a scene's version has to change before an object or
            // component in it is freed.
            walk.found.clear();
            for (const auto& owned : scene.Objects())
                for (const auto& component : owned->Components()) {
                    // The casts are stored with the widget, null where they fail, so later calls
                    // need none.
                    if (auto* widget = dynamic_cast<Widget*>(component.get()))
                        walk.found.push_back({widget, owned.get(), dynamic_cast<Button*>(widget),
                                              dynamic_cast<InputField*>(widget), nullptr});
                    else if (auto* overlay = dynamic_cast<Overlay*>(component.get()))
                        walk.found.push_back({nullptr, owned.get(), nullptr, nullptr, overlay});
                }
        }
        for (const Found& found : walk.found) {
            if (found.object->IsDestroyed() || !found.object->ActiveInHierarchy()) continue;
            if (found.overlay) {
                if (!found.overlay->IsDestroyed()) overlays.push_back(found.overlay);
                continue;
            }
            if (found.widget->IsDestroyed()) continue;
            if (found.button) buttons.push_back(found.button);
            if (found.field) fields.push_back(found.field);
            if (found.widget->IsShown()) shown.push_back(found.widget);
        }
    }
    // Only the drawing list is sorted; buttons and fields stay in scene order.
    std::stable_sort(shown.begin(), shown.end(), [](const Widget* a, const Widget* b) { return a->layer < b->layer; });
}

}  // namespace quorvale
