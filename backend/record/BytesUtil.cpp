/*
 * Stores the low bytes of a 32-bit integer in a caller's buffer, lowest byte first; both public
 * methods go through one bounds-checked helper.
 */
#include "backend/record/BytesUtil.h"

#include <stdexcept>

namespace Corvel::Brivo {

namespace {
void WriteLittle(std::span<std::uint8_t> buffer, std::size_t offset, std::uint32_t value, std::size_t width) {
    // Checked before the first store, so a failed call changes nothing; subtracting keeps a huge
    // offset from wrapping around.
    if (offset > buffer.size() || width > buffer.size() - offset) throw std::out_of_range("offset");
    for (std::size_t i = 0; i < width; ++i) buffer[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}
}  // namespace

void BytesUtil::WriteInt(std::span<std::uint8_t> buffer, std::size_t offset, std::int32_t value) {
    WriteLittle(buffer, offset, static_cast<std::uint32_t>(value), 4);
}

void BytesUtil::WriteInt3(std::span<std::uint8_t> buffer, std::size_t offset, std::int32_t value) {
    WriteLittle(buffer, offset, static_cast<std::uint32_t>(value), 3);
}

}  // namespace Corvel::Brivo
