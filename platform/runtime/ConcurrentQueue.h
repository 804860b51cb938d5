/*
 * Guards a deque with one mutex, adding at the back and removing from the front; no call waits for
 * an item.
 */
#pragma once
// A FIFO queue shared between threads (the WebSocket send queue and similar).

#include <deque>
#include <mutex>
#include <optional>

namespace Corvel {

template <class T>
class ConcurrentQueue {
public:
    void Enqueue(T value) {
        std::lock_guard lock(mutex_);
        items_.push_back(std::move(value));
    }
    // Tests for empty and removes under one lock, so consumers should rely on this result. An
    // answer from Empty() or Size() can be outdated once the lock is released.
    std::optional<T> TryDequeue() {
        std::lock_guard lock(mutex_);
        if (items_.empty()) return std::nullopt;
        T v = std::move(items_.front());
        items_.pop_front();
        return v;
    }
    bool Empty() const {
        std::lock_guard lock(mutex_);
        return items_.empty();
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
    std::deque<T> items_;
};

}  // namespace Corvel
