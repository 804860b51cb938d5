#pragma once
// Helpers shared by the KCP tests: a datagram socket the test drives by hand, and the server's end
// of it, a KCP engine with the client's settings.

#include "backend/transport/DatagramSocket.h"
#include "platform/kcp/Kcp.h"
#include "platform/net/UdpSocket.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace Corvel::Brivo::Testing {

// A datagram socket the test completes by hand: it connects when told, records what is sent and
// hands over what the test queued. Safe to use from the test and the connection's threads at once.
class ScriptedSocket final : public DatagramSocket {
public:
    using Bytes = std::vector<std::uint8_t>;

    // Where the socket waits while a gate is set. Events: in the first handler of OnConnected and
    // OnDisconnected, holding a raise that has already taken its snapshot of the handlers, as a
    // racing attempt of the real socket would. Poll: inside Poll, so the network loop is in a tick.
    enum class GateAt { Events, Poll };

    explicit ScriptedSocket(GateAt gateAt = GateAt::Poll) : gateAt_(gateAt) {
        if (gateAt_ != GateAt::Events) return;
        OnConnected.Add(Event<>::Make(this, nullptr, [this] { WaitAtGate(); }));
        OnDisconnected.Add(Event<>::Make(this, nullptr, [this] { WaitAtGate(); }));
    }

    // Set gate before the socket reaches it; atGate is fulfilled when it first waits there.
    std::shared_future<void> gate;
    std::promise<void> atGate;
    // A send that fails closes the socket and raises OnDisconnected, as the real socket does.
    std::atomic<bool> failSends{false};
    std::atomic<bool> throwOnPoll{false};

    void Connect(const std::string& host, std::uint16_t port) override {
        std::lock_guard lock(mutex_);
        connects_.push_back(host + ":" + std::to_string(port));
    }
    // Completes the attempt as the real socket would, on the calling thread.
    void Complete(bool ok) {
        {
            std::lock_guard lock(mutex_);
            connected_ = ok && !disposed_;
        }
        ok ? OnConnected.Raise() : OnDisconnected.Raise();
    }
    void Send(std::span<const std::uint8_t> data) override {
        {
            std::lock_guard lock(mutex_);
            if (!connected_) return;
            if (!failSends) {
                sent_.emplace_back(data.begin(), data.end());
                return;
            }
            connected_ = false;
        }
        OnDisconnected.Raise();
    }
    std::size_t Receive(std::span<std::uint8_t> buffer) override {
        std::lock_guard lock(mutex_);
        if (!connected_ || inbound_.empty()) return 0;
        Bytes next = std::move(inbound_.front());
        inbound_.pop_front();
        std::copy_n(next.begin(), std::min(next.size(), buffer.size()), buffer.begin());
        return next.size();
    }
    bool Poll(std::chrono::microseconds, SelectMode) override {
        if (gateAt_ == GateAt::Poll) WaitAtGate();
        std::lock_guard lock(mutex_);
        if (throwOnPoll) throw UdpSocketClosed();
        return connected_ && !inbound_.empty();
    }
    void Dispose() override {
        std::lock_guard lock(mutex_);
        disposed_ = true;
        connected_ = false;
        ++disposals_;
    }
    bool Connected() const override {
        std::lock_guard lock(mutex_);
        return connected_;
    }

    void Queue(Bytes datagram) {
        std::lock_guard lock(mutex_);
        inbound_.push_back(std::move(datagram));
    }
    std::vector<Bytes> TakeSent() {
        std::lock_guard lock(mutex_);
        return std::exchange(sent_, {});
    }
    std::vector<Bytes> Sent() const {
        std::lock_guard lock(mutex_);
        return sent_;
    }
    std::vector<std::string> Connects() const {
        std::lock_guard lock(mutex_);
        return connects_;
    }
    bool Disposed() const {
        std::lock_guard lock(mutex_);
        return disposed_;
    }
    int Disposals() const {
        std::lock_guard lock(mutex_);
        return disposals_;
    }

private:
    void WaitAtGate() {
        if (!gate.valid()) return;
        std::call_once(atGateOnce_, [this] { atGate.set_value(); });
        gate.wait();
    }

    const GateAt gateAt_;
    mutable std::mutex mutex_;
    std::vector<std::string> connects_;
    std::vector<Bytes> sent_;
    std::deque<Bytes> inbound_;
    bool connected_ = false;
    bool disposed_ = false;
    int disposals_ = 0;
    std::once_flag atGateOnce_;
};

// The server's end of a scripted socket: a KCP engine with the client's settings. What the engine
// sends is queued on the socket as reliable datagrams.
class KcpServerEnd {
public:
    using Bytes = std::vector<std::uint8_t>;

    explicit KcpServerEnd(std::shared_ptr<ScriptedSocket> socket)
        : socket_(std::move(socket)), kcp_(0, [this](std::span<const std::uint8_t> bytes) {
              Bytes datagram{RELIABLE};
              datagram.insert(datagram.end(), bytes.begin(), bytes.end());
              socket_->Queue(std::move(datagram));
          }) {
        kcp_.SetNoDelay(1, 10, 2, true);
        kcp_.SetWindowSize(4096, 4096);
        kcp_.SetMtu(1199);
    }

    // Reads what the client sent; returns the complete reliable messages, keeps unreliable ones apart.
    std::vector<Bytes> Read() {
        for (auto& datagram : socket_->TakeSent()) {
            if (datagram.empty()) continue;
            if (datagram[0] == RELIABLE)
                kcp_.Input(std::span(datagram).subspan(1));
            else
                unreliable.push_back(Bytes(datagram.begin() + 1, datagram.end()));
        }
        std::vector<Bytes> messages;
        Bytes buffer(400000);
        for (int n; (n = kcp_.Receive(buffer)) > 0;) messages.emplace_back(buffer.begin(), buffer.begin() + n);
        return messages;
    }
    // The reliable messages the client sent since the last call, pings left out; then the engine
    // acknowledges them at once.
    std::vector<Bytes> ReadAndAcknowledge(std::uint32_t nowMs) {
        std::vector<Bytes> messages;
        for (auto& m : Read())
            if (m != Bytes{PING}) messages.push_back(std::move(m));
        kcp_.Update(nowMs);
        kcp_.Flush();
        return messages;
    }
    void Send(std::uint8_t header, const Bytes& content = {}) {
        Bytes message{header};
        message.insert(message.end(), content.begin(), content.end());
        ASSERT_EQ(kcp_.Send(message), 0);
        kcp_.Flush();
    }
    // Lets the engine send its acknowledgements.
    void Update(std::uint32_t nowMs) { kcp_.Update(nowMs); }

    std::vector<Bytes> unreliable;

private:
    static constexpr std::uint8_t RELIABLE = 1;
    static constexpr std::uint8_t PING = 2;

    std::shared_ptr<ScriptedSocket> socket_;
    Kcp kcp_;
};

}  // namespace Corvel::Brivo::Testing
