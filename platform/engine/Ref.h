#pragma once
// Ref<T>: a non-owning reference to an engine object (a GameObject or a Component) that reads as
// null as soon as the object is destroyed, even though the engine frees the memory only at the
// end of the frame. Main thread only.

#include <cstddef>
#include <memory>
#include <type_traits>

namespace Corvel {

// Base of everything a Ref can point at: carries the life token that Refs watch.
class RefTarget {
public:
    RefTarget() = default;
    RefTarget(const RefTarget&) = delete;
    RefTarget& operator=(const RefTarget&) = delete;
    virtual ~RefTarget() = default;

    // False once the engine has destroyed the object (its memory may still be there this frame).
    bool IsAlive() const { return static_cast<bool>(life_); }
    std::weak_ptr<const void> LifeToken() const { return life_; }

protected:
    // Called by the engine when the object is destroyed; every Ref to it reads null from now on.
    void EndLife() { life_.reset(); }

private:
    std::shared_ptr<const char> life_ = std::make_shared<const char>('\0');
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : ptr_(p) {
        if (p) life_ = static_cast<const RefTarget*>(p)->LifeToken();
    }
    Ref(T& p) : Ref(&p) {}
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& other) : Ref(other.Get()) {}

    // The object, or nullptr once it was destroyed (or when never set).
    T* Get() const { return life_.expired() ? nullptr : ptr_; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    void Reset() { *this = Ref(); }

    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.Get() == nullptr; }
    friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

private:
    T* ptr_ = nullptr;
    std::weak_ptr<const void> life_;
};

}  // namespace Corvel
