#include "backend/transport/Transport.h"

#include "backend/record/MessagePackDeserializer.h"
#include "backend/transport/BrivoConfig.h"

namespace Corvel::Brivo {

Transport::Transport() : _messageSerializationBuffer(SERIALIZATION_BUFFER_BYTES) {}

BrivoObjectPtr Transport::DecodeMessage(std::span<const std::uint8_t> payload, bool compressed,
                                        std::size_t* trailingBytes) {
    SemaphoreLock hold(_messageProcessingSemaphore);
    std::span<const std::uint8_t> bytes = compressed ? _messageCompressor.Decompress(payload) : payload;
    auto result = MessagePack::MessagePackDeserializer::ParseValue(bytes, BrivoConfig::MaxMessageValues());
    if (trailingBytes) *trailingBytes = bytes.size() - result.bytesRead;
    return result.value.AsRecord();
}

}  // namespace Corvel::Brivo
