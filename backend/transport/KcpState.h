#pragma once
// The state of a KCP connection.

#include <string>

namespace Corvel::Brivo {

enum class KcpState : int {
    Connected = 0,      // socket connected, handshake sent, server's handshake not yet received
    Authenticated = 1,  // handshake answered; data may flow
    Disconnected = 2,   // before the socket is connected, and after the connection ended
};

inline std::string KcpStateName(KcpState state) {
    switch (state) {
    case KcpState::Connected: return "Connected";
    case KcpState::Authenticated: return "Authenticated";
    case KcpState::Disconnected: return "Disconnected";
    }
    return std::to_string(static_cast<int>(state));
}

}  // namespace Corvel::Brivo
