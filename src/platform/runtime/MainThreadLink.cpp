/*
 * Connects shared link holders to the engine's queue through a system the engine owns. The
 * system's destructor clears the queue pointer under the mutex that Post holds, so a post either
 * reaches the queue before the cut or returns false.
 */
#include "platform/runtime/MainThreadLink.h"

namespace quorvale {

class MainThreadLinkSystem : public EngineSystem {
public:
    explicit MainThreadLinkSystem(Engine& engine) : link(std::make_shared<MainThreadLink>()) {
        link->_queue = &engine.MainThread();
    }
    ~MainThreadLinkSystem() override {
        std::lock_guard lock(link->_mutex);
        link->_queue = nullptr;
    }
    std::shared_ptr<MainThreadLink> link;
};

bool MainThreadLink::Post(std::function<void()> work) {
    std::lock_guard lock(_mutex);
    if (!_queue) return false;
    _queue->Post(std::move(work));
    return true;
}

std::shared_ptr<MainThreadLink> MainThreadLink::Of(Engine& engine) {
    auto* system = engine.GetSystem<MainThreadLinkSystem>();
    // Later calls find this system and share its one link.
    if (!system) system = &engine.AddSystem<MainThreadLinkSystem>(engine);
    return system->link;
}

}  // namespace quorvale
