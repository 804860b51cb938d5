#pragma once
// UnavailableKcpTransport: the UDP side of BrivoClient while this build carries no KCP transport.
// Every attempt fails before its handshake: Connect reports the link closed on a pool task, so the
// client raises UdpConnectionFailed and falls back to the WebSocket. It never reaches the network.
//
// It keeps the KCP transport's shape (DoSendRequest, DoSendBatch, ConnectionEstablished) so that it
// plugs into the client through KcpSide, where the real transport goes.
//
// Threads: safe from any thread. The close is reported on a pool task, never inside Connect, and
// not at all for an attempt that Disconnect ended first.

#include "backend/transport/Transport.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace Corvel::Brivo {

class UnavailableKcpTransport final : public Transport, public std::enable_shared_from_this<UnavailableKcpTransport> {
public:
    static std::shared_ptr<UnavailableKcpTransport> Create();

    void Connect() override;
    void Disconnect() override;
    bool Started() const override;
    bool Connected() const override { return false; }

    bool ConnectionEstablished() const { return false; }
    // Nothing can be carried: the messages are dropped.
    void DoSendRequest(BrivoObjectPtr) {}
    void DoSendBatch(std::vector<BrivoObjectPtr>) {}

private:
    void Fail(std::uint64_t attempt);

    mutable std::mutex mutex_;
    bool started_ = false;
    std::uint64_t attempt_ = 0;
};

}  // namespace Corvel::Brivo
