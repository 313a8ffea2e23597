#pragma once
// Weak references to scene objects and components: they answer whether the thing is still alive,
// and never hand out one that has been destroyed.
#include <memory>

namespace quorvale {

// Shared by an object (or component) and every handle to it; reset when it is destroyed.
using LifeToken = std::shared_ptr<char>;

template <class T>
class Handle {
public:
    Handle() = default;
    Handle(T* target) : _target(target), _life(target ? target->Life() : std::weak_ptr<char>()) {}
    template <class U>
    Handle(const Handle<U>& other) : _target(other.Get()), _life(other.LifeRef()) {}

    bool IsAlive() const { return _target != nullptr && !_life.expired(); }
    explicit operator bool() const { return IsAlive(); }
    // The target, or nullptr once it has been destroyed.
    T* Get() const { return IsAlive() ? _target : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    void Reset() {
        _target = nullptr;
        _life.reset();
    }
    bool operator==(const Handle& other) const { return Get() == other.Get(); }

    const std::weak_ptr<char>& LifeRef() const { return _life; }

private:
    T* _target = nullptr;
    std::weak_ptr<char> _life;
};

}  // namespace quorvale
