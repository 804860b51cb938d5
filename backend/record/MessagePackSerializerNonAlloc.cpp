#include "backend/record/MessagePackSerializerNonAlloc.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace Corvel::MessagePack {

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

void MessagePackSerializerNonAlloc::EnsureCapacity(Buffer& buffer, std::size_t additional) {
    std::size_t needed = position_ + additional;
    if (buffer.size() >= needed) return;
    std::size_t length = std::max(needed, buffer.size() * 2);
    buffer.resize(length);
    if (length > static_cast<std::size_t>(maxUsedBufferSize_)) maxUsedBufferSize_ = static_cast<int>(length);
}

void MessagePackSerializerNonAlloc::CopyBytes(Buffer& buffer, std::span<const std::uint8_t> bytes,
                                              std::optional<std::size_t> length) {
    std::size_t n = std::min(length.value_or(bytes.size()), bytes.size());
    EnsureCapacity(buffer, n);
    if (n) std::memcpy(buffer.data() + position_, bytes.data(), n);
    position_ += n;
}

void MessagePackSerializerNonAlloc::PutBigEndian(Buffer& buffer, std::uint64_t v, int width) {
    for (int i = width - 1; i >= 0; --i) Put(buffer, static_cast<std::uint8_t>(v >> (8 * i)));
}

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
                BrivoObjectPtr converted = v->ConvertToBrivoObject();
                if (converted)
                    WriteMap(buffer, *converted);
                else
                    Put(buffer, 0xC0);
            } else if constexpr (std::is_same_v<V, BrivoObjectPtr> || std::is_same_v<V, BrivoMapPtr>) {
                WriteMap(buffer, *v);
            } else if constexpr (std::is_same_v<V, bool>) {
                Put(buffer, v ? 0xC3 : 0xC2);
            } else if constexpr (std::is_same_v<V, std::int32_t> || std::is_same_v<V, std::int64_t> ||
                                 std::is_same_v<V, std::uint16_t> || std::is_same_v<V, std::uint32_t>) {
                WriteInteger(buffer, static_cast<std::int64_t>(v));
            } else if constexpr (std::is_same_v<V, std::uint64_t>) {
                EnsureCapacity(buffer, 9);
                Put(buffer, 0xCF);
                PutBigEndian(buffer, v, 8);
            } else if constexpr (std::is_same_v<V, float>) {
                Put(buffer, 0xCA);
                EnsureCapacity(buffer, 4);
                PutBigEndian(buffer, std::bit_cast<std::uint32_t>(v), 4);
            } else if constexpr (std::is_same_v<V, double>) {
                Put(buffer, 0xCB);
                EnsureCapacity(buffer, 8);
                PutBigEndian(buffer, std::bit_cast<std::uint64_t>(v), 8);
            } else if constexpr (std::is_same_v<V, BrivoBytesPtr>) {
                WriteByteArray(buffer, *v);
            } else {
                // Every other sequence kind: list of values, typed lists.
                WriteArrayHeader(buffer, value.SequenceSize());
                value.ForEachElement([&](const BrivoValue& e) { DoSerialize(buffer, e); });
            }
        },
        value.Data());
}

void MessagePackSerializerNonAlloc::WriteMap(Buffer& buffer, const BrivoMap& map) {
    const std::size_t n = map.Count();
    EnsureCapacity(buffer, n + 5);
    if (n < 16) {
        Put(buffer, static_cast<std::uint8_t>(0x80 + n));
    } else if (n < 65536) {
        Put(buffer, 0xDE);
        PutBigEndian(buffer, n, 2);
    } else {
        Put(buffer, 0xDF);
        PutBigEndian(buffer, n, 4);
    }
    for (const auto& [key, value] : map) {
        EnsureCapacity(buffer, 1);
        WriteString(buffer, key);
        DoSerialize(buffer, value);
    }
}

void MessagePackSerializerNonAlloc::WriteArrayHeader(Buffer& buffer, std::size_t n) {
    EnsureCapacity(buffer, n + 5);
    if (n < 16) {
        Put(buffer, static_cast<std::uint8_t>(0x90 + n));
    } else if (n < 65536) {
        Put(buffer, 0xDC);
        PutBigEndian(buffer, n, 2);
    } else {
        Put(buffer, 0xDD);
        PutBigEndian(buffer, n, 4);
    }
}

void MessagePackSerializerNonAlloc::WriteByteArray(Buffer& buffer, const BrivoBytes& bytes) {
    // The same bytes as writing each element through the integer rule (a byte below 128 as a
    // positive fixint, any other as uint 8), in one pass over a buffer grown once.
    WriteArrayHeader(buffer, bytes.size());
    std::size_t length = bytes.size();
    for (std::uint8_t b : bytes) length += b >> 7;
    EnsureCapacity(buffer, length + 8);  // the slack the integer rule keeps before its last value
    std::uint8_t* out = buffer.data() + position_;
    for (std::uint8_t b : bytes) {
        if (b >= 0x80) *out++ = 0xCC;
        *out++ = b;
    }
    position_ += length;
}

void MessagePackSerializerNonAlloc::WriteString(Buffer& buffer, std::string_view text) {
    const std::size_t n = text.size();
    EnsureCapacity(buffer, n + 5);
    if (n < 32) {
        Put(buffer, static_cast<std::uint8_t>(0xA0 + n));
    } else if (n < 256) {
        Put(buffer, 0xD9);
        PutBigEndian(buffer, n, 1);
    } else if (n < 65536) {
        Put(buffer, 0xDA);
        PutBigEndian(buffer, n, 2);
    } else {
        Put(buffer, 0xDB);
        PutBigEndian(buffer, n, 4);
    }
    CopyBytes(buffer, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), n));
}

void MessagePackSerializerNonAlloc::WriteInteger(Buffer& buffer, std::int64_t v) {
    EnsureCapacity(buffer, 9);
    const auto u = static_cast<std::uint64_t>(v);
    if (v >= 0) {
        if (v <= 127) {
            Put(buffer, static_cast<std::uint8_t>(v));
        } else if (v <= 255) {
            Put(buffer, 0xCC);
            PutBigEndian(buffer, u, 1);
        } else if (v <= 65535) {
            Put(buffer, 0xCD);
            PutBigEndian(buffer, u, 2);
        } else if (v <= 4294967295LL) {
            Put(buffer, 0xCE);
            PutBigEndian(buffer, u, 4);
        } else {
            Put(buffer, 0xD3);
            PutBigEndian(buffer, u, 8);
        }
    } else if (v >= -31) {
        Put(buffer, static_cast<std::uint8_t>(u));
    } else if (v >= -127) {
        Put(buffer, 0xD0);
        PutBigEndian(buffer, u, 1);
    } else if (v >= -32767) {
        Put(buffer, 0xD1);
        PutBigEndian(buffer, u, 2);
    } else if (v >= -2147483647LL) {
        Put(buffer, 0xD2);
        PutBigEndian(buffer, u, 4);
    } else {
        Put(buffer, 0xD3);
        PutBigEndian(buffer, u, 8);
    }
}

}  // namespace Corvel::MessagePack
