/*
 * Tokens, registrations and the source meet in one shared state guarded by its mutex. Cancelling
 * sets the flag once and then drains the callback map, dropping the lock around each call;
 * resetting a registration either takes its callback out of the map or waits until the running id
 * moves on.
 */
#include "platform/runtime/CancellationToken.h"


namespace Corvel {

CancelRegistration& CancelRegistration::operator=(CancelRegistration&& o) noexcept {
    if (this != &o) {
        // The old callback must be gone before its state and id are overwritten, or nothing could
        // remove it any more.
        Reset();
        state_ = std::move(o.state_);
        id_ = o.id_;
        o.id_ = 0;
    }
    return *this;
}

void CancelRegistration::Reset() {
    if (auto s = state_.lock()) {
        std::unique_lock lock(s->mutex);
        // Nothing erased means the callback was already taken out, so it may be running. The
        // cancelling thread itself must not wait, since the callback it is inside could then never
        // end.
        if (s->callbacks.erase(id_) == 0 && s->cancellingThread != std::this_thread::get_id()) {
            auto id = id_;
            s->callbackDone.wait(lock, [&] { return s->runningId != id; });
        }
    }
    state_.reset();
    id_ = 0;
}

bool CancellationToken::IsCancelled() const {
    if (!state_) return false;
    std::lock_guard lock(state_->mutex);
    return state_->cancelled;
}

CancelRegistration CancellationToken::OnCancel(std::function<void()> fn) const {
    if (!state_) return {};
    {
        // Checking the flag and adding the callback under one lock keeps a concurrent Cancel from
        // finishing in between and missing it.
        std::lock_guard lock(state_->mutex);
        if (!state_->cancelled) {
            auto id = state_->nextId++;
            state_->callbacks.emplace(id, std::move(fn));
            return CancelRegistration(state_, id);
        }
    }
    fn();
    return {};
}

void CancellationSource::Cancel() {
    // Callbacks are taken out one at a time, so that a registration reset meanwhile either
    // removes its callback before it runs or waits for it to finish.
    std::unique_lock lock(state_->mutex);
    if (state_->cancelled) return;
    state_->cancelled = true;
    state_->cancellingThread = std::this_thread::get_id();
    while (!state_->callbacks.empty()) {
        auto it = state_->callbacks.begin();
        auto fn = std::move(it->second);
        state_->runningId = it->first;
        state_->callbacks.erase(it);
        lock.unlock();
        try {
            fn();
        } catch (...) {
            lock.lock();
            // Clearing the id and waking waiters before rethrowing keeps a Reset on another thread
            // from waiting forever for a callback that threw.
            state_->runningId = 0;
            state_->cancellingThread = {};
            state_->callbackDone.notify_all();
            throw;
        }
        lock.lock();
        state_->runningId = 0;
        state_->callbackDone.notify_all();
    }
    state_->cancellingThread = {};
}

bool CancellationSource::IsCancelled() const {
    std::lock_guard lock(state_->mutex);
    return state_->cancelled;
}

}  // namespace Corvel
