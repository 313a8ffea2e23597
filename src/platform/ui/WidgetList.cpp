#include "platform/ui/WidgetList.h"

#include "platform/runtime/Engine.h"
#include "platform/runtime/Scene.h"
#include "platform/runtime/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"

#include <algorithm>

namespace quorvale {

void WidgetList::Collect(Engine& engine) {
    shown.clear();
    buttons.clear();
    fields.clear();
    for (Scene* scene : {&engine.PersistentScene(), &engine.ActiveScene()}) {
        for (const auto& owned : scene->Objects()) {
            SceneObject& object = *owned;
            if (object.IsDestroyed() || object.Components().empty() || !object.ActiveInHierarchy()) continue;
            for (const auto& component : object.Components()) {
                if (component->IsDestroyed()) continue;
                auto* widget = dynamic_cast<Widget*>(component.get());
                if (!widget) continue;
                if (auto* button = dynamic_cast<Button*>(widget)) buttons.push_back(button);
                if (auto* field = dynamic_cast<InputField*>(widget)) fields.push_back(field);
                if (widget->IsShown()) shown.push_back(widget);
            }
        }
    }
    std::stable_sort(shown.begin(), shown.end(), [](const Widget* a, const Widget* b) { return a->layer < b->layer; });
}

}  // namespace quorvale
