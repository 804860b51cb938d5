#pragma once
// The first byte of every datagram of a KCP connection.

#include <cstdint>

namespace Corvel::Brivo {

enum class KcpChannel : std::uint8_t {
    Reliable = 1,    // KCP protocol packets
    Unreliable = 2,  // one raw message
};

}  // namespace Corvel::Brivo
