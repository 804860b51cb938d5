#pragma once
// A fake game server on a loopback UDP socket (127.0.0.1, ephemeral port) that speaks the KCP
// connection protocol, for tests: a game server core of its own behind the server's KCP binding,
// with the scripted faults of ScriptedFaults, the binding's switches for faults on the wire
// (silence, loss, reordering, duplicates, a withheld handshake, forgotten connections) and its
// records.

#include "server/GameServerCore.h"
#include "server/KcpBinding.h"
#include "tests/peers/KcpWireFaults.h"
#include "tests/peers/ScriptedFaults.h"

#include <memory>

namespace Corvel::Peers {
using namespace Corvel::Server;

using KcpPeerOptions = KcpBindingOptions;

class KcpPeer : public GameServerCore, public ScriptedFaults, public KcpBinding {
public:
    explicit KcpPeer(KcpPeerOptions options = {})
        : ScriptedFaults(static_cast<GameServerCore&>(*this)), KcpBinding(static_cast<GameServerCore&>(*this), options) {
        SetWireHook(wire_);
    }
    ~KcpPeer() override { KcpBinding::Stop(); }

    void SetSilent(bool on) { wire_->SetSilent(on); }
    void SetAnswerHandshake(bool on) { wire_->SetAnswerHandshake(on); }
    void SetReorder(bool on) { wire_->SetReorder(on); }
    void SetDuplicate(bool on) { wire_->SetDuplicate(on); }

private:
    std::shared_ptr<KcpWireFaults> wire_ = std::make_shared<KcpWireFaults>();
};

}  // namespace Corvel::Peers
