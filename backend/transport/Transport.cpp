#include "backend/transport/Transport.h"

#include "backend/record/MessagePackDeserializer.h"

namespace Corvel::Brivo {

Transport::Transport() : _messageSerializationBuffer(SERIALIZATION_BUFFER_BYTES) {}

BrivoObjectPtr Transport::DecodeMessage(std::span<const std::uint8_t> payload, bool compressed) {
    SemaphoreLock hold(_messageProcessingSemaphore);
    std::span<const std::uint8_t> bytes = compressed ? _messageCompressor.Decompress(payload) : payload;
    BrivoValue value = MessagePack::MessagePackDeserializer::Parse(bytes);
    return value.AsRecord();
}

}  // namespace Corvel::Brivo
