#pragma once
// The first byte of every reliable message of a KCP connection.

#include <cstdint>
#include <string>

namespace Corvel::Brivo {

enum class KcpHeader : std::uint8_t {
    None = 0,             // never sent
    Handshake = 1,        // no content
    Ping = 2,             // no content
    Data = 3,             // the data
    Disconnect = 4,       // no content
    Chunk = 5,            // one chunk of a long message
    CompressedChunk = 6,  // one chunk of a long message whose joined data is deflated (server to client)
    Batch = 7,            // several short messages (client to server)
};

// The header's name, or its number when the value has none.
inline std::string KcpHeaderName(KcpHeader header) {
    switch (header) {
    case KcpHeader::None: return "None";
    case KcpHeader::Handshake: return "Handshake";
    case KcpHeader::Ping: return "Ping";
    case KcpHeader::Data: return "Data";
    case KcpHeader::Disconnect: return "Disconnect";
    case KcpHeader::Chunk: return "Chunk";
    case KcpHeader::CompressedChunk: return "CompressedChunk";
    case KcpHeader::Batch: return "Batch";
    }
    return std::to_string(static_cast<int>(header));
}

}  // namespace Corvel::Brivo
