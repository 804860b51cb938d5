#pragma once
// BrivoMessageCompressor: the raw deflate form (RFC 1951: no zlib or gzip header, no trailer, the
// fastest level) in which the transports carry large messages, and its inverse.
//
// Decompress writes into a buffer that the compressor keeps and reuses: it is grown in steps of
// DECOMPRESSION_STEP_BYTES, never shrunk, and always ends at least one step longer than the
// inflated data. The returned span is valid only until the next Decompress on the same object.
// Inflating writes straight into that buffer with one zlib state kept across messages, so a steady
// stream of messages allocates nothing. Inflated data is capped by
// BrivoConfig::MaxInflatedMessageBytes (16 MiB by default), since frames come from outside and a
// few kilobytes of deflate data can expand to gigabytes.
//
// Errors are not caught here: corrupt, truncated or oversized data throws
// BrivoDecompressionError, which the calling transport meets in its decoding step.
//
// Threads: Compress keeps no state and is safe from any thread. Decompress uses the shared
// buffer, so one Decompress at a time per compressor (the transports hold their processing
// semaphore around it).

#include "platform/net/Gzip.h"

#include <cstddef>
#include <memory>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

namespace Corvel::Brivo {

class BrivoDecompressionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class BrivoMessageCompressor {
public:
    static constexpr std::size_t DECOMPRESSION_STEP_BYTES = 1024;

    // Raw deflate of `msg_data`, in a new array of exactly the compressed length.
    std::vector<std::uint8_t> Compress(std::span<const std::uint8_t> msg_data) const;

    // The inflated bytes at the start of the reused buffer.
    std::span<const std::uint8_t> Decompress(std::span<const std::uint8_t> compressed);

    // Length of the reused buffer; 0 before the first Decompress.
    std::size_t DecompressionBufferLength() const { return _decompressionBuffer.size(); }

private:
    std::vector<std::uint8_t> _decompressionBuffer;
    std::unique_ptr<RawInflater> inflater_;  // made at the first Decompress
};

}  // namespace Corvel::Brivo
