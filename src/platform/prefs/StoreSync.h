#pragma once
// Tells whoever keeps the stores' files elsewhere that a store has committed: the browser build
// copies its file system to the browser's own storage then. Without a listener it does nothing.
#include <functional>
#include <utility>

namespace quorvale {

class StoreSync {
public:
    // Called on the thread that committed, after every successful commit.
    static void SetListener(std::function<void()> listener) { Listener() = std::move(listener); }
    static void Committed() {
        if (Listener()) Listener()();
    }

private:
    static std::function<void()>& Listener() {
        static std::function<void()> listener;
        return listener;
    }
};

}  // namespace quorvale
