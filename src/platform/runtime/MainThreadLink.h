#pragma once
// A way for worker threads to hand work to an engine's main thread that is safe after the engine
// has gone: the engine owns a small system that cuts the link as it is destroyed, before the
// engine's queue goes, and work posted after that is dropped.
#include "platform/runtime/Engine.h"

#include <functional>
#include <memory>
#include <mutex>

namespace quorvale {

class MainThreadLink {
public:
    // Safe from any thread. False (and the work dropped) once the engine has gone.
    bool Post(std::function<void()> work);

    // The link to this engine's main thread, made the first time it is asked for (main thread).
    static std::shared_ptr<MainThreadLink> Of(Engine& engine);

private:
    friend class MainThreadLinkSystem;
    std::mutex _mutex;
    MainThreadQueue* _queue = nullptr;
};

}  // namespace quorvale
