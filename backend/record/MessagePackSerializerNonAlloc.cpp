/*
 * Encodes a record or a single value as MessagePack by walking it recursively: DoSerialize picks
 * the format from the stored type, and maps and lists call it again for their contents. The
 * writing methods share position_, which the two entry points set and each write advances, so a
 * second call on the same writer must not start inside a running one. Put and PutTagged do not
 * check for room; EnsureCapacity has to come first. Growth can move the buffer's storage, so
 * pointers into it, and spans returned earlier, do not survive it.
 */
#include "backend/record/MessagePackSerializerNonAlloc.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace Corvel::MessagePack {

// A negative position counts as 0. An empty map at position 4 puts 0x80 at index 4 and returns 5
// bytes, the first 4 being whatever the caller keeps there.
std::span<const std::uint8_t> MessagePackSerializerNonAlloc::Serialize(Buffer& buffer, int position,
                                                                        const BrivoMap& data) {
    position_ = static_cast<std::size_t>(std::max(position, 0));
    EnsureCapacity(buffer, 1);
    WriteMap(buffer, data);
    return std::span<const std::uint8_t>(buffer.data(), position_);
}

std::span<const std::uint8_t> MessagePackSerializerNonAlloc::SerializeValue(Buffer& buffer, int position,
                                                                             const BrivoValue& data) {
    position_ = static_cast<std::size_t>(std::max(position, 0));
    DoSerialize(buffer, data);
    return std::span<const std::uint8_t>(buffer.data(), position_);
}

// Takes the larger of the need and twice the current size: 8 bytes needing 9 become 16, and an
// empty buffer needing 5 becomes 5. It resizes rather than reserves because the writers store by
// index, which is valid only below size().
void MessagePackSerializerNonAlloc::Grow(Buffer& buffer, std::size_t needed) {
    std::size_t length = std::max(needed, buffer.size() * 2);
    buffer.resize(length);
    if (length > static_cast<std::size_t>(maxUsedBufferSize_)) maxUsedBufferSize_ = static_cast<int>(length);
}

// Appends at the position the last write left. A length beyond the span is cut to it, so asking
// for 10 of 4 bytes copies 4.
void MessagePackSerializerNonAlloc::CopyBytes(Buffer& buffer, std::span<const std::uint8_t> bytes,
                                              std::optional<std::size_t> length) {
    std::size_t n = std::min(length.value_or(bytes.size()), bytes.size());
    EnsureCapacity(buffer, n);
    if (n) std::memcpy(buffer.data() + position_, bytes.data(), n);
    position_ += n;
}

// The single byte ensured first covers the nil, bool and empty-record cases, which call Put
// directly. The other branches ensure their own room.
void MessagePackSerializerNonAlloc::DoSerialize(Buffer& buffer, const BrivoValue& value) {
    EnsureCapacity(buffer, 1);
    std::visit(
        [&](const auto& v) {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::monostate>) {
                Put(buffer, 0xC0);
            } else if constexpr (std::is_same_v<V, std::string>) {
                WriteString(buffer, v);
            } else if constexpr (std::is_same_v<V, BrivoConvertablePtr>) {
                // The converted record is held in a local for as long as WriteMap reads it. A
                // conversion that yields null is written as nil.
                BrivoObjectPtr converted = v->ConvertToBrivoObject();
                if (converted)
                    WriteMap(buffer, *converted);
                else
                    Put(buffer, 0xC0);
            } else if constexpr (std::is_same_v<V, BrivoObjectPtr>) {
                if (v)
                    WriteMap(buffer, *v);
                else
                    Put(buffer, 0x80);  // an empty record not made yet
            } else if constexpr (std::is_same_v<V, BrivoMapPtr>) {
                WriteMap(buffer, *v);
            } else if constexpr (std::is_same_v<V, bool>) {
                Put(buffer, v ? 0xC3 : 0xC2);
            } else if constexpr (std::is_same_v<V, std::int32_t> || std::is_same_v<V, std::int64_t> ||
                                 std::is_same_v<V, std::uint16_t> || std::is_same_v<V, std::uint32_t>) {
                // These four kinds fit in int64, so the value alone picks the format: a UInt32
                // holding 5 becomes the single byte 0x05, and its original width is not kept.
                WriteInteger(buffer, static_cast<std::int64_t>(v));
            } else if constexpr (std::is_same_v<V, std::uint64_t>) {
                EnsureCapacity(buffer, 9);
                PutTagged(buffer, 0xCF, v, 8);
            } else if constexpr (std::is_same_v<V, float>) {
                EnsureCapacity(buffer, 5);
                // The bit pattern is copied, not converted to an integer: 1.5f is 0x3FC00000 and
                // goes out as CA 3F C0 00 00.
                PutTagged(buffer, 0xCA, std::bit_cast<std::uint32_t>(v), 4);
            } else if constexpr (std::is_same_v<V, double>) {
                EnsureCapacity(buffer, 9);
                PutTagged(buffer, 0xCB, std::bit_cast<std::uint64_t>(v), 8);
            } else if constexpr (std::is_same_v<V, BrivoBytesPtr>) {
                WriteByteArray(buffer, *v);
            } else {
                // Every other sequence kind: list of values, typed lists.
                WriteArrayHeader(buffer, value.SequenceSize());
                // The callback must run exactly as often as the size in the header just written,
                // or the reader would take following values for elements.
                value.ForEachElement([&](const BrivoValue& e) { DoSerialize(buffer, e); });
            }
        },
        value.StoredData());
}

void MessagePackSerializerNonAlloc::WriteMap(Buffer& buffer, const BrivoMap& map) {
    const std::size_t n = map.Count();
    // Five bytes is the longest header, a tag and a 32-bit count. The n on top is only a head
    // start, since each key and value ensures its own room.
    EnsureCapacity(buffer, n + 5);
    if (n < 16)
        Put(buffer, static_cast<std::uint8_t>(0x80 + n));
    else if (n < 65536)
        PutTagged(buffer, 0xDE, n, 2);
    else
        PutTagged(buffer, 0xDF, n, 4);
    for (const auto& [key, value] : map) {
        EnsureCapacity(buffer, 1);
        WriteString(buffer, key);
        DoSerialize(buffer, value);
    }
}

void MessagePackSerializerNonAlloc::WriteArrayHeader(Buffer& buffer, std::size_t n) {
    EnsureCapacity(buffer, n + 5);
    if (n < 16)
        Put(buffer, static_cast<std::uint8_t>(0x90 + n));
    else if (n < 65536)
        PutTagged(buffer, 0xDC, n, 2);
    else
        PutTagged(buffer, 0xDD, n, 4);
}

void MessagePackSerializerNonAlloc::WriteByteArray(Buffer& buffer, const BrivoBytes& bytes) {
    // The same bytes as writing each element through the integer rule (a byte below 128 as a
    // positive fixint, any other as uint 8), in one pass over a buffer grown once.
    WriteArrayHeader(buffer, bytes.size());
    std::size_t length = bytes.size();
    // b >> 7 is 1 from 128 upward, the bytes that need a 0xCC in front. For {10, 200} the length
    // is 2 + 1 = 3, written as 0A CC C8.
    for (std::uint8_t b : bytes) length += b >> 7;
    EnsureCapacity(buffer, length + 8);  // the slack the integer rule keeps before its last value
    // Taken after EnsureCapacity, because growth could leave an earlier pointer dangling.
    std::uint8_t* out = buffer.data() + position_;
    for (std::uint8_t b : bytes) {
        if (b >= 0x80) *out++ = 0xCC;
        *out++ = b;
    }
    position_ += length;
}

// The length counts bytes, not characters, and the text is copied without a UTF-8 check. 40 bytes
// get the header D9 28.
void MessagePackSerializerNonAlloc::WriteString(Buffer& buffer, std::string_view text) {
    const std::size_t n = text.size();
    EnsureCapacity(buffer, n + 5);
    if (n < 32)
        Put(buffer, static_cast<std::uint8_t>(0xA0 + n));
    else if (n < 256)
        PutTagged(buffer, 0xD9, n, 1);
    else if (n < 65536)
        PutTagged(buffer, 0xDA, n, 2);
    else
        PutTagged(buffer, 0xDB, n, 4);
    if (n) std::memcpy(buffer.data() + position_, text.data(), n);  // the n + 5 bytes are ensured above
    position_ += n;
}

void MessagePackSerializerNonAlloc::WriteInteger(Buffer& buffer, std::int64_t v) {
    EnsureCapacity(buffer, 9);
    // The conversion keeps the two's complement pattern, so the low bytes are already right for
    // each width: -5 ends in 0xFB, which is also its fixint.
    const auto u = static_cast<std::uint64_t>(v);
    if (v >= 0) {
        if (v <= 127)
            Put(buffer, static_cast<std::uint8_t>(v));
        else if (v <= 255)
            PutTagged(buffer, 0xCC, u, 1);
        else if (v <= 65535)
            PutTagged(buffer, 0xCD, u, 2);
        else if (v <= 4294967295LL)
            PutTagged(buffer, 0xCE, u, 4);
        else
            PutTagged(buffer, 0xD3, u, 8);
    } else if (v >= -31) {
        Put(buffer, static_cast<std::uint8_t>(u));
    } else if (v >= -127) {
        // The bounds decide the width: -32 lands here as D0 E0, and -128 goes to the next branch
        // as D1 FF 80.
        PutTagged(buffer, 0xD0, u, 1);
    } else if (v >= -32767) {
        PutTagged(buffer, 0xD1, u, 2);
    } else if (v >= -2147483647LL) {
        PutTagged(buffer, 0xD2, u, 4);
    } else {
        PutTagged(buffer, 0xD3, u, 8);
    }
}

}  // namespace Corvel::MessagePack
