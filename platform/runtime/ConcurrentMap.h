#pragma once
// A map shared between threads (monitored requests and similar). Iteration works on a copy.

#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace Corvel {

template <class K, class V>
class ConcurrentMap {
public:
    void Set(const K& k, V v) {
        std::lock_guard lock(mutex_);
        items_[k] = std::move(v);
    }
    bool TryAdd(const K& k, V v) {
        std::lock_guard lock(mutex_);
        return items_.emplace(k, std::move(v)).second;
    }
    std::optional<V> Get(const K& k) const {
        std::lock_guard lock(mutex_);
        auto it = items_.find(k);
        if (it == items_.end()) return std::nullopt;
        return it->second;
    }
    // Calls fn(value) under the map's lock when k is present; false when it is not. fn must not
    // touch the map.
    template <class Fn>
    bool TryUpdate(const K& k, Fn&& fn) {
        std::lock_guard lock(mutex_);
        auto it = items_.find(k);
        if (it == items_.end()) return false;
        fn(it->second);
        return true;
    }
    std::optional<V> TryRemove(const K& k) {
        std::lock_guard lock(mutex_);
        auto it = items_.find(k);
        if (it == items_.end()) return std::nullopt;
        V v = std::move(it->second);
        items_.erase(it);
        return v;
    }
    std::vector<std::pair<K, V>> Items() const {
        std::lock_guard lock(mutex_);
        return {items_.begin(), items_.end()};
    }
    std::size_t Size() const {
        std::lock_guard lock(mutex_);
        return items_.size();
    }
    void Clear() {
        std::lock_guard lock(mutex_);
        items_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::map<K, V> items_;
};

}  // namespace Corvel
