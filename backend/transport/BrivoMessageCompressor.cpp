#include "backend/transport/BrivoMessageCompressor.h"

#include "backend/transport/BrivoConfig.h"
#include "platform/net/Gzip.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace Corvel::Brivo {

std::vector<std::uint8_t> BrivoMessageCompressor::Compress(std::span<const std::uint8_t> msg_data) const {
    return Gzip::DeflateRaw(msg_data);
}

std::span<const std::uint8_t> BrivoMessageCompressor::Decompress(std::span<const std::uint8_t> compressed) {
    if (!inflater_) inflater_ = std::make_unique<RawInflater>();
    const std::size_t cap = BrivoConfig::MaxInflatedMessageBytes();
    std::size_t total = 0;
    // The buffer is read into a step at a time and keeps one more free step at the end (the read
    // that finds the end of the data), so it ends one step longer than the data.
    const GzipError error =
        inflater_->Inflate(compressed, _decompressionBuffer, total, cap, DECOMPRESSION_STEP_BYTES);
    if (error == GzipError::TooLarge)
        throw BrivoDecompressionError("raw deflate data of " + std::to_string(compressed.size()) +
                                      " bytes inflates beyond the cap of " + std::to_string(cap) + " bytes");
    if (error != GzipError::None)
        throw BrivoDecompressionError("raw deflate data " + std::string(GzipErrorName(error)) + " (" +
                                      std::to_string(compressed.size()) + " bytes)");
    return std::span<const std::uint8_t>(_decompressionBuffer.data(), total);
}

}  // namespace Corvel::Brivo
