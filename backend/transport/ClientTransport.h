#pragma once
// ClientTransport: one transport as BrivoClient drives it. The Transport base carries the three
// callbacks, Connect, Disconnect, Started and Connected; this adds what differs between the two
// kinds of transport: how a message and a batch are handed over, the login state (only the
// WebSocket transport watches the link after login) and whether the current attempt finished its
// handshake (only the KCP transport has one).
//
// WebSocketSide<T> fits any transport with the WebSocket transport's members (SendMessage,
// SendBatch, SetLoggedIn); KcpSide<T> one with the KCP transport's (DoSendRequest, DoSendBatch,
// ConnectionEstablished). The client's transport factories return one of these.
//
// Threads: the members forward to the transport, which is safe from any thread.

#include "backend/record/BrivoObject.h"
#include "backend/transport/Transport.h"

#include <memory>
#include <utility>
#include <vector>

namespace Corvel::Brivo {

class ClientTransport {
public:
    virtual ~ClientTransport() = default;

    virtual Transport& Base() const = 0;
    // Hands one envelope over: the WebSocket transport queues it, the KCP transport sends it at once.
    virtual void Send(BrivoObjectPtr message) = 0;
    virtual void SendBatch(std::vector<BrivoObjectPtr> messages) = 0;
    virtual void SetLoggedIn(bool loggedIn) = 0;
    // True once the current attempt completed its handshake; always false without a handshake.
    virtual bool ConnectionEstablished() const = 0;
};

template <class T>
class WebSocketSide final : public ClientTransport {
public:
    explicit WebSocketSide(std::shared_ptr<T> transport) : transport_(std::move(transport)) {}

    Transport& Base() const override { return *transport_; }
    void Send(BrivoObjectPtr message) override { transport_->SendMessage(std::move(message)); }
    void SendBatch(std::vector<BrivoObjectPtr> messages) override { transport_->SendBatch(std::move(messages)); }
    void SetLoggedIn(bool loggedIn) override { transport_->SetLoggedIn(loggedIn); }
    bool ConnectionEstablished() const override { return false; }

    const std::shared_ptr<T>& Get() const { return transport_; }

private:
    std::shared_ptr<T> transport_;
};

template <class T>
class KcpSide final : public ClientTransport {
public:
    explicit KcpSide(std::shared_ptr<T> transport) : transport_(std::move(transport)) {}

    Transport& Base() const override { return *transport_; }
    void Send(BrivoObjectPtr message) override { transport_->DoSendRequest(std::move(message)); }
    void SendBatch(std::vector<BrivoObjectPtr> messages) override { transport_->DoSendBatch(std::move(messages)); }
    void SetLoggedIn(bool) override {}
    bool ConnectionEstablished() const override { return transport_->ConnectionEstablished(); }

    const std::shared_ptr<T>& Get() const { return transport_; }

private:
    std::shared_ptr<T> transport_;
};

}  // namespace Corvel::Brivo
