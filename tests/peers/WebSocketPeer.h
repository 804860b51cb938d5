#pragma once
// The tests reach the server's WebSocketPeer under the test peers' names, with the refusals a
// test scripts: PeerRefusals turns one of them into the peer's admission hook and listening
// switch (the shipped server sets neither).

#include "server/WebSocketPeer.h"

#include <atomic>
#include <memory>

namespace Corvel::Peers {
using namespace Corvel::Server;

enum class PeerRefusal {
    None,
    NotListening,     // the port is bound but not listening: connects fail at once (refused)
    DropTcp,          // TCP is accepted and closed at once
    RejectHandshake,  // the upgrade request is answered with HTTP 403
};

class PeerRefusals {
public:
    // The peer must outlive it, or be stopped before it goes.
    explicit PeerRefusals(Server::WebSocketPeer& peer) : peer_(peer) {
        // The hook holds the switch itself, so a connection arriving while this goes reads a live one.
        peer_.SetAdmissionHook([refusal = refusal_] {
            switch (refusal->load()) {
                case PeerRefusal::DropTcp:
                    return PeerAdmission::CloseTcp;
                case PeerRefusal::RejectHandshake:
                    return PeerAdmission::RejectUpgrade;
                default:
                    return PeerAdmission::Serve;
            }
        });
    }
    void SetRefusal(PeerRefusal refusal) {
        refusal_->store(refusal);
        peer_.SetListening(refusal != PeerRefusal::NotListening);
    }

private:
    Server::WebSocketPeer& peer_;
    std::shared_ptr<std::atomic<PeerRefusal>> refusal_ = std::make_shared<std::atomic<PeerRefusal>>(PeerRefusal::None);
};

class WebSocketPeer : public Server::WebSocketPeer {
public:
    explicit WebSocketPeer(WebSocketPeerOptions options = {}) : Server::WebSocketPeer(std::move(options)) {}
    void SetRefusal(PeerRefusal refusal) { refusals_.SetRefusal(refusal); }

private:
    PeerRefusals refusals_{*this};
};

}  // namespace Corvel::Peers
