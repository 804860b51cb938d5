#include "backend/transport/Transport.h"

#include "backend/record/MessagePackDeserializer.h"
#include "backend/record/DebugLogger.h"
#include "backend/transport/BrivoConfig.h"

namespace Corvel::Brivo {

Transport::Transport() : _messageSerializationBuffer(SERIALIZATION_BUFFER_BYTES) {}

BrivoObjectPtr Transport::DecodeMessage(std::span<const std::uint8_t> payload, bool compressed, std::string_view where) {
    MessagePack::MessagePackDeserializer::Result result;
    std::size_t inflated = 0;
    {
        SemaphoreLock hold(_messageProcessingSemaphore);
        std::span<const std::uint8_t> bytes = compressed ? _messageCompressor.Decompress(payload) : payload;
        inflated = bytes.size();
        result = MessagePack::MessagePackDeserializer::ParseValue(bytes, BrivoConfig::MaxMessageValues());
    }
    const std::string size = std::to_string(payload.size()) + " bytes" +
                             (compressed ? ", " + std::to_string(inflated) + " inflated" : std::string());
    BrivoObjectPtr record = result.value.AsRecord();
    if (!record) {
        LogUnusableFrameOnce(UnusableFrame::NotAMap, where,
                             "message dropped: its value is " + std::string(BrivoValueKindName(result.value.Kind())) +
                                 ", not a map (" + size + ")");
    } else if (result.bytesRead < inflated) {
        LogUnusableFrameOnce(UnusableFrame::TrailingBytes, where,
                             std::to_string(inflated - result.bytesRead) + " bytes after the message's map ignored (" +
                                 size + ")");
    }
    return record;
}

void Transport::LogUnusableFrameOnce(UnusableFrame kind, std::string_view where, const std::string& what) {
    const std::uint32_t bit = 1u << static_cast<unsigned>(kind);
    if (unusableFramesLogged_.fetch_or(bit) & bit) return;
    DebugLogger::Log(std::string(where) + " - " + what + "; further ones on this connection are not logged");
}

}  // namespace Corvel::Brivo
