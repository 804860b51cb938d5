#pragma once
// The process-wide, replaceable instance behind a service's Current()/SetCurrent() pair (the clock,
// the preference store, the data folder, ...). Any thread may read or replace it; a reader keeps the
// instance it got alive even when another thread replaces it meanwhile.

#include <memory>
#include <mutex>

namespace Corvel {

template <class T>
class SharedInstance {
public:
    using Factory = std::shared_ptr<T> (*)();

    // makeDefault builds the instance used while none is set: on first use, and again after Set(nullptr).
    explicit SharedInstance(Factory makeDefault) : makeDefault_(makeDefault) {}
    SharedInstance(const SharedInstance&) = delete;
    SharedInstance& operator=(const SharedInstance&) = delete;

    std::shared_ptr<T> Get() {
        std::lock_guard lock(mutex_);
        if (!current_) current_ = makeDefault_();
        return current_;
    }

    void Set(std::shared_ptr<T> instance) {
        std::lock_guard lock(mutex_);
        current_ = std::move(instance);
    }

private:
    Factory makeDefault_;
    std::mutex mutex_;
    std::shared_ptr<T> current_;
};

}  // namespace Corvel
