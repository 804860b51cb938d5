#pragma once
// MessagePack writer that appends into a buffer owned by the caller and reused across messages.
//
// Serialize writes one value at a start position and returns the buffer's bytes from index 0 (not
// from the position) to the end of what was written; the UDP transport reserves its frame header
// that way. The buffer grows by at least doubling (new bytes are zero); MaxUsedBufferSize reports the
// largest length it grew a buffer to, so a steady stream of messages allocates nothing.
//
// Formats written: nil, true/false, positive and negative fixint, uint 8/16/32, int 8/16/32/64
// (negative boundaries one step off the smallest forms: -32 takes int 8, -128 int 16, -32768 int 32,
// -2147483648 int 64; 4294967296 and above take int 64), uint 64 for unsigned 64-bit values whatever
// their size, float 32/64, fixstr/str 8/16/32, fixmap/map 16/32, fixarray/array 16/32. Byte arrays and
// typed lists are written as arrays (a byte as an integer); convertible records are converted first.
//
// Threads: one writer is used by one encoding task at a time (it keeps its position in a field).

#include "backend/record/BrivoObject.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace Corvel::MessagePack {

class MessagePackSerializerNonAlloc {
public:
    using Buffer = std::vector<std::uint8_t>;

    std::span<const std::uint8_t> Serialize(Buffer& buffer, const BrivoMap& data) { return Serialize(buffer, 0, data); }
    std::span<const std::uint8_t> Serialize(Buffer& buffer, int position, const BrivoMap& data);
    // Any single value (a none record writes nil).
    std::span<const std::uint8_t> SerializeValue(Buffer& buffer, int position, const BrivoValue& data);

    // Grows the buffer so that the current position + additional bytes fit.
    void EnsureCapacity(Buffer& buffer, std::size_t additional) {
        if (buffer.size() < position_ + additional) Grow(buffer, position_ + additional);
    }
    // Appends `length` bytes (all by default) at the current position.
    void CopyBytes(Buffer& buffer, std::span<const std::uint8_t> bytes, std::optional<std::size_t> length = std::nullopt);

    int MaxUsedBufferSize() const { return maxUsedBufferSize_; }
    void SetMaxUsedBufferSize(int size) { maxUsedBufferSize_ = size; }

private:
    void DoSerialize(Buffer& buffer, const BrivoValue& value);
    void WriteMap(Buffer& buffer, const BrivoMap& map);
    void WriteString(Buffer& buffer, std::string_view text);
    void WriteArrayHeader(Buffer& buffer, std::size_t count);
    void WriteByteArray(Buffer& buffer, const BrivoBytes& bytes);
    void WriteInteger(Buffer& buffer, std::int64_t v);
    void Grow(Buffer& buffer, std::size_t needed);
    void Put(Buffer& buffer, std::uint8_t b) { buffer[position_++] = b; }
    // A format byte and `width` big-endian bytes of v, through a local cursor (a store through a
    // byte pointer would otherwise make the compiler reload the buffer and the position each time).
    void PutTagged(Buffer& buffer, std::uint8_t tag, std::uint64_t v, int width) {
        std::uint8_t* out = buffer.data() + position_;
        *out++ = tag;
        for (int i = width - 1; i >= 0; --i) *out++ = static_cast<std::uint8_t>(v >> (8 * i));
        position_ += static_cast<std::size_t>(width) + 1;
    }

    std::size_t position_ = 0;
    int maxUsedBufferSize_ = 0;
};

}  // namespace Corvel::MessagePack
