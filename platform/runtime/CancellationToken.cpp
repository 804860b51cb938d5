#include "platform/runtime/CancellationToken.h"

#include <vector>

namespace Corvel {

CancelRegistration& CancelRegistration::operator=(CancelRegistration&& o) noexcept {
    if (this != &o) {
        Reset();
        state_ = std::move(o.state_);
        id_ = o.id_;
        o.id_ = 0;
    }
    return *this;
}

void CancelRegistration::Reset() {
    if (auto s = state_.lock()) {
        std::lock_guard lock(s->mutex);
        s->callbacks.erase(id_);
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
    std::vector<std::function<void()>> callbacks;
    {
        std::lock_guard lock(state_->mutex);
        if (state_->cancelled) return;
        state_->cancelled = true;
        for (auto& [id, fn] : state_->callbacks) callbacks.push_back(std::move(fn));
        state_->callbacks.clear();
    }
    for (auto& fn : callbacks) fn();
}

bool CancellationSource::IsCancelled() const {
    std::lock_guard lock(state_->mutex);
    return state_->cancelled;
}

}  // namespace Corvel
