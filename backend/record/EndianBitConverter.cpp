/*
 * Converts numbers to and from fixed-width bytes by way of one 64-bit integer. Each typed method
 * only picks a width and a cast; FromBytes checks the range and, like ToBytes, hands over to the
 * virtual Impl method that knows the byte order. Floating-point numbers travel as their bit
 * patterns, so no value is rounded.
 */
#include "backend/record/EndianBitConverter.h"

#include <bit>
#include <stdexcept>

namespace Corvel {

const EndianBitConverter& EndianBitConverter::Big() {
    // Built on the first call; the language makes that initialisation thread-safe. It holds no
    // data, so sharing it needs no lock.
    static const BigEndianBitConverter big;
    return big;
}

std::int64_t EndianBitConverter::FromBytes(std::span<const std::uint8_t> buffer, int index, int bytes) const {
    if (buffer.data() == nullptr) throw std::invalid_argument("buffer");
    // Must come before the cast below, which would turn a negative index into a huge unsigned
    // number.
    if (index < 0) throw std::out_of_range("index");
    if (static_cast<std::size_t>(index) + static_cast<std::size_t>(bytes) > buffer.size())
        throw std::out_of_range("bytes");
    return FromBytesImpl(buffer, index, bytes);
}

std::vector<std::uint8_t> EndianBitConverter::ToBytes(std::int64_t value, int bytes) const {
    return ToBytesImpl(value, bytes);
}

// Widening a negative number repeats its sign bit, so the low bytes stay right: -2 gives FF FE.
std::vector<std::uint8_t> EndianBitConverter::GetBytes(std::int16_t v) const { return ToBytes(v, 2); }
std::vector<std::uint8_t> EndianBitConverter::GetBytes(std::int32_t v) const { return ToBytes(v, 4); }
std::vector<std::uint8_t> EndianBitConverter::GetBytes(std::int64_t v) const { return ToBytes(v, 8); }
std::vector<std::uint8_t> EndianBitConverter::GetBytes(std::uint16_t v) const { return ToBytes(v, 2); }
std::vector<std::uint8_t> EndianBitConverter::GetBytes(std::uint32_t v) const { return ToBytes(v, 4); }
std::vector<std::uint8_t> EndianBitConverter::GetBytes(std::uint64_t v) const {
    // The cast keeps all 64 bits, also for values above the int64_t maximum.
    return ToBytes(static_cast<std::int64_t>(v), 8);
}
std::vector<std::uint8_t> EndianBitConverter::GetBytes(float v) const {
    return ToBytes(std::bit_cast<std::uint32_t>(v), 4);
}
std::vector<std::uint8_t> EndianBitConverter::GetBytes(double v) const {
    return ToBytes(std::bit_cast<std::int64_t>(v), 8);
}

std::int16_t EndianBitConverter::ToInt16(std::span<const std::uint8_t> b, int i) const {
    // FromBytes does not extend the sign of a narrow number; this cast restores it: FF FE is read
    // as 65534 and becomes -2.
    return static_cast<std::int16_t>(FromBytes(b, i, 2));
}
std::int32_t EndianBitConverter::ToInt32(std::span<const std::uint8_t> b, int i) const {
    return static_cast<std::int32_t>(FromBytes(b, i, 4));
}
std::int64_t EndianBitConverter::ToInt64(std::span<const std::uint8_t> b, int i) const { return FromBytes(b, i, 8); }
std::uint16_t EndianBitConverter::ToUInt16(std::span<const std::uint8_t> b, int i) const {
    return static_cast<std::uint16_t>(FromBytes(b, i, 2));
}
std::uint32_t EndianBitConverter::ToUInt32(std::span<const std::uint8_t> b, int i) const {
    return static_cast<std::uint32_t>(FromBytes(b, i, 4));
}
std::uint64_t EndianBitConverter::ToUInt64(std::span<const std::uint8_t> b, int i) const {
    return static_cast<std::uint64_t>(FromBytes(b, i, 8));
}
float EndianBitConverter::ToSingle(std::span<const std::uint8_t> b, int i) const {
    // Narrowed first, because bit_cast needs source and target of equal size.
    return std::bit_cast<float>(static_cast<std::uint32_t>(FromBytes(b, i, 4)));
}
double EndianBitConverter::ToDouble(std::span<const std::uint8_t> b, int i) const {
    return std::bit_cast<double>(FromBytes(b, i, 8));
}

std::int64_t BigEndianBitConverter::FromBytesImpl(std::span<const std::uint8_t> buffer, int index, int bytes) const {
    std::uint64_t v = 0;
    // Each step moves the earlier bytes up by eight bits, so the first byte ends highest: 01 02
    // gives 1 * 256 + 2 = 258.
    for (int i = 0; i < bytes; ++i) v = (v << 8) | buffer[static_cast<std::size_t>(index + i)];
    return static_cast<std::int64_t>(v);
}

std::vector<std::uint8_t> BigEndianBitConverter::ToBytesImpl(std::int64_t value, int bytes) const {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(bytes));
    auto u = static_cast<std::uint64_t>(value);
    // Fills from the last byte back, taking the lowest eight bits each time: 258 in two bytes
    // gives 02 at index 1, then 01 at index 0.
    for (int i = bytes - 1; i >= 0; --i, u >>= 8) out[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(u);
    return out;
}

}  // namespace Corvel
