#pragma once
// Corvel::Event<Args...>: the backend's one event type.
//
// - A handler is identified by its owner and a method tag. Removing a handler built anew for the
//   same owner and method removes the most recent equal subscription; removing an absent one does
//   nothing.
// - The handler list is copy-on-write: Add and Remove are safe from any thread, and Raise calls a
//   snapshot taken when it starts, so a handler may add or remove handlers (its own included)
//   while being raised. No lock is held while a handler runs.
// - A handler bound with a shared_ptr owner keeps that owner alive while it runs; one bound with
//   a weak_ptr owner is skipped once the owner is gone.

#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace Corvel {

namespace detail {
template <auto Method>
struct MethodTag {
    static constexpr char id = 0;
};
}  // namespace detail

// A unique tag for a member function (or any constant), usable as the method identity.
template <auto Method>
const void* MethodId() {
    return &detail::MethodTag<Method>::id;
}

template <class... Args>
class Event {
public:
    using Fn = std::function<void(Args...)>;

    struct Handler {
        const void* owner = nullptr;
        const void* method = nullptr;
        Fn fn;
        bool SameAs(const Handler& o) const { return owner == o.owner && method == o.method; }
    };

    // A handler for a member function of a raw owner; the owner must outlive the subscription.
    template <auto Method, class T>
    static Handler Bind(T* owner) {
        return {owner, MethodId<Method>(), [owner](Args... a) { (owner->*Method)(std::forward<Args>(a)...); }};
    }
    // A handler that keeps its owner alive while it runs, and skips the call once it is gone.
    template <auto Method, class T>
    static Handler Bind(const std::weak_ptr<T>& owner) {
        auto key = static_cast<const void*>(owner.lock().get());
        return {key, MethodId<Method>(), [owner](Args... a) {
                    if (auto self = owner.lock()) ((*self).*Method)(std::forward<Args>(a)...);
                }};
    }
    template <auto Method, class T>
    static Handler Bind(const std::shared_ptr<T>& owner) {
        return Bind<Method>(std::weak_ptr<T>(owner));
    }
    // A handler from any callable, identified by owner and a caller-chosen tag.
    static Handler Make(const void* owner, const void* tag, Fn fn) { return {owner, tag, std::move(fn)}; }

    void Add(Handler h) {
        std::lock_guard lock(mutex_);
        auto next = std::make_shared<List>(*handlers_);
        next->push_back(std::move(h));
        handlers_ = std::move(next);
    }
    // Shorthand for a handler identified only by the callable's owner-less tag.
    void operator+=(Handler h) { Add(std::move(h)); }
    void operator-=(const Handler& h) { Remove(h); }

    void Remove(const Handler& h) { Remove(h.owner, h.method); }
    void Remove(const void* owner, const void* method) {
        std::lock_guard lock(mutex_);
        for (auto i = handlers_->size(); i-- > 0;) {
            if ((*handlers_)[i].owner == owner && (*handlers_)[i].method == method) {
                auto next = std::make_shared<List>(*handlers_);
                next->erase(next->begin() + static_cast<std::ptrdiff_t>(i));
                handlers_ = std::move(next);
                return;
            }
        }
    }
    // Removes every subscription of an owner.
    void RemoveOwner(const void* owner) {
        std::lock_guard lock(mutex_);
        auto next = std::make_shared<List>();
        for (auto& h : *handlers_)
            if (h.owner != owner) next->push_back(h);
        handlers_ = std::move(next);
    }
    void Clear() {
        std::lock_guard lock(mutex_);
        handlers_ = std::make_shared<List>();
    }

    std::size_t Count() const { return Snapshot()->size(); }
    bool Empty() const { return Count() == 0; }
    bool Contains(const void* owner, const void* method) const {
        for (auto& h : *Snapshot())
            if (h.owner == owner && h.method == method) return true;
        return false;
    }

    // Calls every handler of the snapshot in subscription order; an exception ends the delivery
    // and reaches the caller.
    void Raise(Args... args) const {
        auto list = Snapshot();
        for (auto& h : *list) h.fn(args...);
    }
    // Calls every handler apart: an exception is passed to onError and the next handler runs.
    template <class OnError>
    void RaiseEach(OnError&& onError, Args... args) const {
        auto list = Snapshot();
        for (auto& h : *list) {
            try {
                h.fn(args...);
            } catch (...) {
                onError(std::current_exception());
            }
        }
    }

private:
    using List = std::vector<Handler>;
    std::shared_ptr<const List> Snapshot() const {
        std::lock_guard lock(mutex_);
        return handlers_;
    }
    mutable std::mutex mutex_;
    std::shared_ptr<const List> handlers_ = std::make_shared<List>();
};

}  // namespace Corvel
