#include "backend/transport/BrivoMessageCompressor.h"

#include "platform/net/Gzip.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace Corvel::Brivo {

std::vector<std::uint8_t> BrivoMessageCompressor::Compress(std::span<const std::uint8_t> msg_data) const {
    return Gzip::DeflateRaw(msg_data);
}

std::span<const std::uint8_t> BrivoMessageCompressor::Decompress(std::span<const std::uint8_t> compressed) {
    GzipResult inflated = Gzip::InflateRaw(compressed, MAX_INFLATED_BYTES);
    if (!inflated.Ok()) {
        throw BrivoDecompressionError("raw deflate data " + std::string(GzipErrorName(inflated.error)) + " (" +
                                      std::to_string(compressed.size()) + " bytes)");
    }
    const std::size_t total = inflated.bytes.size();
    // The buffer is read into a step at a time and must hold one more free step at the end (the
    // read that finds the end of the data), so it ends one step longer than the data.
    const std::size_t needed = total + DECOMPRESSION_STEP_BYTES;
    if (_decompressionBuffer.size() < needed) _decompressionBuffer.resize(needed);
    if (total) std::memcpy(_decompressionBuffer.data(), inflated.bytes.data(), total);
    return std::span<const std::uint8_t>(_decompressionBuffer.data(), total);
}

}  // namespace Corvel::Brivo
