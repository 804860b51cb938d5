#pragma once
// Cooperative cancellation: a CancellationSource owns the flag, tokens observe it.
// A default-constructed token is never cancelled. Safe from any thread; callbacks registered
// with OnCancel run on the thread that cancels (or at once, when already cancelled), never
// under the token's lock.

#include <cstdint>
#include <functional>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace Corvel {

namespace detail {
struct CancelState {
    std::mutex mutex;
    std::condition_variable callbackDone;
    bool cancelled = false;
    std::uint64_t nextId = 1;
    std::map<std::uint64_t, std::function<void()>> callbacks;
    // The callback Cancel() is running right now (0 when none) and the thread running it, so
    // that a registration being reset can wait for it to end.
    std::uint64_t runningId = 0;
    std::thread::id cancellingThread;
};
}  // namespace detail

class CancellationToken;

// Keeps a callback registered until destroyed or reset. Once Reset returns, the callback is not
// running and never will (unless Reset is called from inside the callback itself), so the
// callback may refer to state that dies with the registration.
class CancelRegistration {
public:
    CancelRegistration() = default;
    CancelRegistration(std::weak_ptr<detail::CancelState> state, std::uint64_t id) : state_(std::move(state)), id_(id) {}
    CancelRegistration(CancelRegistration&& o) noexcept { *this = std::move(o); }
    CancelRegistration& operator=(CancelRegistration&& o) noexcept;
    CancelRegistration(const CancelRegistration&) = delete;
    CancelRegistration& operator=(const CancelRegistration&) = delete;
    ~CancelRegistration() { Reset(); }
    void Reset();

private:
    std::weak_ptr<detail::CancelState> state_;
    std::uint64_t id_ = 0;
};

class CancellationToken {
public:
    CancellationToken() = default;
    bool IsCancelled() const;
    bool CanBeCancelled() const { return static_cast<bool>(state_); }
    // Runs fn when the token is cancelled (at once when it already is).
    [[nodiscard]] CancelRegistration OnCancel(std::function<void()> fn) const;
    static CancellationToken None() { return {}; }

private:
    friend class CancellationSource;
    explicit CancellationToken(std::shared_ptr<detail::CancelState> s) : state_(std::move(s)) {}
    std::shared_ptr<detail::CancelState> state_;
};

class CancellationSource {
public:
    CancellationSource() : state_(std::make_shared<detail::CancelState>()) {}
    CancellationToken Token() const { return CancellationToken(state_); }
    void Cancel();
    bool IsCancelled() const;

private:
    std::shared_ptr<detail::CancelState> state_;
};

}  // namespace Corvel
