#pragma once
// WebSocketWrapper: the narrow interface through which the WebSocket transport drives a
// WebSocket client: connect to a URL, close, send one binary message, ping, ask whether the
// socket is open, and three callbacks for open, close and each received message.
//
// Contract of every wrapper:
// - Create it with make_shared (socket handlers keep only weak references to it).
// - Connect(url) runs on a worker task and may block it until the attempt has opened or failed.
//   Every attempt that Connect starts ends in exactly one OnConnectionOpened followed later by
//   one OnConnectionClosed, or in one OnConnectionClosed alone, unless Disconnect comes first:
//   Disconnect reports nothing, and no event of the socket it ended reaches the callbacks.
// - Callbacks run on the client library's threads (or on the worker that runs Connect, for the
//   opening limit), never while the wrapper holds its lock. The looped client runs them on the
//   main thread instead when it was created there, its loop waiting until they have run.
// - SendRequest drops the bytes silently while the socket is not open.
// - Ping calls back true when the pong came and false when none came in the client's wait
//   time, or at once (on the calling thread) when the socket is not open.
// - Dispose clears the callbacks, then disconnects; a disposed wrapper connects no more.
// - Every member is safe from any thread. A callback replaced or cleared is not started after
//   the assignment returns; a call already under way may still finish.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace Corvel::Brivo {

class WebSocketWrapper {
public:
    // A callback slot that may be set, cleared and called from any thread.
    template <class... Args>
    class Callback {
    public:
        using Fn = std::function<void(Args...)>;
        Callback& operator=(Fn fn) {
            std::lock_guard lock(mutex_);
            fn_ = std::move(fn);
            return *this;
        }
        void operator()(Args... args) const {
            Fn fn;
            {
                std::lock_guard lock(mutex_);
                fn = fn_;
            }
            if (fn) fn(std::forward<Args>(args)...);
        }
        explicit operator bool() const {
            std::lock_guard lock(mutex_);
            return static_cast<bool>(fn_);
        }

    private:
        mutable std::mutex mutex_;
        Fn fn_;
    };

    using PingCallback = std::function<void(bool pong)>;

    Callback<> OnConnectionOpened;
    Callback<> OnConnectionClosed;
    Callback<std::vector<std::uint8_t>> ProcessMessage;

    WebSocketWrapper() = default;
    virtual ~WebSocketWrapper() = default;
    WebSocketWrapper(const WebSocketWrapper&) = delete;
    WebSocketWrapper& operator=(const WebSocketWrapper&) = delete;

    virtual void Connect(const std::string& url) = 0;
    virtual void Disconnect() = 0;
    virtual void SendRequest(std::span<const std::uint8_t> bytes) = 0;
    virtual void Ping(PingCallback callback) = 0;
    virtual bool IsConnected() const = 0;
    virtual void Dispose();

    bool Connected() const { return IsConnected(); }

protected:
    bool IsDisposed() const;

private:
    mutable std::mutex disposeMutex_;
    bool disposed_ = false;
};

}  // namespace Corvel::Brivo
