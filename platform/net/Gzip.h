#pragma once
// zlib on our terms: reading gzip files (server tables), and the raw deflate form the transports
// use for large messages (no zlib or gzip header or trailer, fastest level).
//
// Every inflate takes a cap on the output size, because the input comes from outside: a few
// kilobytes of deflate data can expand to gigabytes. The input must be exactly one stream (gzip:
// one or more whole members); bytes left over after it make the input corrupt.
//
// Threads: stateless; every function is safe to call from any thread at the same time.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Corvel {

enum class GzipError {
    None,
    Corrupt,    // not a valid stream (bad header, bad data, bad checksum, trailing bytes)
    Truncated,  // the input ended before the stream did (an empty input included)
    TooLarge,   // the inflated size would pass the cap
};

std::string_view GzipErrorName(GzipError error);

struct GzipResult {
    GzipError error = GzipError::None;
    std::vector<std::uint8_t> bytes;  // the inflated bytes; empty on error

    bool Ok() const { return error == GzipError::None; }
    std::string Text() const { return std::string(bytes.begin(), bytes.end()); }
};

class Gzip {
public:
    // Default cap for inflated data, in bytes.
    static constexpr std::size_t DEFAULT_MAX_INFLATED_BYTES = 64u * 1024u * 1024u;

    // Reads gzip data (RFC 1952); concatenated members are read one after the other.
    static GzipResult Decompress(std::span<const std::uint8_t> gzip,
                                 std::size_t maxBytes = DEFAULT_MAX_INFLATED_BYTES);

    // Raw deflate (RFC 1951) at the fastest level; never fails for in-memory input.
    static std::vector<std::uint8_t> DeflateRaw(std::span<const std::uint8_t> data);

    // Inflates raw deflate data.
    static GzipResult InflateRaw(std::span<const std::uint8_t> deflated,
                                 std::size_t maxBytes = DEFAULT_MAX_INFLATED_BYTES);
};

// A raw deflate inflater kept across messages: its zlib state is set up once and reset for each
// input, and the output goes into the caller's buffer, so a steady stream of messages allocates
// nothing. Not synchronised: one Inflate at a time.
class RawInflater {
public:
    RawInflater();
    ~RawInflater();
    RawInflater(const RawInflater&) = delete;
    RawInflater& operator=(const RawInflater&) = delete;

    // Inflates `deflated` (exactly one stream) into `buffer` from index 0. The buffer is grown to
    // exactly `total + step` bytes whenever fewer than `step` bytes are free after the `total` bytes
    // written so far, and never shrunk, so it ends at least `step` bytes longer than the data.
    // `total` is the inflated length; more than `maxBytes` is TooLarge.
    GzipError Inflate(std::span<const std::uint8_t> deflated, std::vector<std::uint8_t>& buffer, std::size_t& total,
                      std::size_t maxBytes, std::size_t step);

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace Corvel
