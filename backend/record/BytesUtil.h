#pragma once
// Little-endian stores of 32-bit values (the transports' own framing is little-endian).

#include <cstdint>
#include <span>

namespace Corvel::Brivo {

class BytesUtil {
public:
    // 4 bytes at offset; the buffer must hold them (std::out_of_range otherwise).
    static void WriteInt(std::span<std::uint8_t> buffer, std::size_t offset, std::int32_t value);
    // The low 3 bytes at offset.
    static void WriteInt3(std::span<std::uint8_t> buffer, std::size_t offset, std::int32_t value);
};

}  // namespace Corvel::Brivo
