/*
 * Declares number-to-byte conversion in three layers: an interface with the typed operations, a
 * base class that implements them through 64-bit integers, and a final class that supplies the
 * byte order. A typed call runs through FromBytes or ToBytes into a protected Impl method. The
 * classes have no fields and their methods are const, so one instance can serve several callers at
 * once.
 */
#pragma once
// Byte-order converters: numbers to and from their fixed-width bytes. BigEndianBitConverter (the
// MessagePack byte order) is the only kind; EndianBitConverter::Big() is one shared instance.
//
// Reading checks its arguments first: a missing buffer is std::invalid_argument("buffer"), a
// negative index std::out_of_range("index"), index + width beyond the buffer std::out_of_range("bytes").

#include <cstdint>
#include <span>
#include <vector>

namespace Corvel {

class IBitConverter {
public:
    virtual ~IBitConverter() = default;
    // The static type of the argument chooses the overload and so the number of bytes: an int16_t
    // gives 2, an int 4. A uint8_t is promoted to int and gives 4 bytes, so cast to the width that
    // the format needs.
    virtual std::vector<std::uint8_t> GetBytes(std::int16_t v) const = 0;
    virtual std::vector<std::uint8_t> GetBytes(std::int32_t v) const = 0;
    virtual std::vector<std::uint8_t> GetBytes(std::int64_t v) const = 0;
    virtual std::vector<std::uint8_t> GetBytes(std::uint16_t v) const = 0;
    virtual std::vector<std::uint8_t> GetBytes(std::uint32_t v) const = 0;
    virtual std::vector<std::uint8_t> GetBytes(std::uint64_t v) const = 0;
    virtual std::vector<std::uint8_t> GetBytes(float v) const = 0;
    virtual std::vector<std::uint8_t> GetBytes(double v) const = 0;
    // The index is the position of the first byte. The methods return only the number, so a caller
    // reading several in a row advances the index by each width itself.
    virtual std::int16_t ToInt16(std::span<const std::uint8_t> bytes, int index) const = 0;
    virtual std::int32_t ToInt32(std::span<const std::uint8_t> bytes, int index) const = 0;
    virtual std::int64_t ToInt64(std::span<const std::uint8_t> bytes, int index) const = 0;
    virtual std::uint16_t ToUInt16(std::span<const std::uint8_t> bytes, int index) const = 0;
    virtual std::uint32_t ToUInt32(std::span<const std::uint8_t> bytes, int index) const = 0;
    virtual std::uint64_t ToUInt64(std::span<const std::uint8_t> bytes, int index) const = 0;
    virtual float ToSingle(std::span<const std::uint8_t> bytes, int index) const = 0;
    virtual double ToDouble(std::span<const std::uint8_t> bytes, int index) const = 0;
};

// Holds everything that does not depend on byte order. Another order needs only a subclass with
// the two Impl methods; widths, casts and the checks on reading stay here.
class EndianBitConverter : public IBitConverter {
public:
    static const EndianBitConverter& Big();

    std::vector<std::uint8_t> GetBytes(std::int16_t v) const override;
    std::vector<std::uint8_t> GetBytes(std::int32_t v) const override;
    std::vector<std::uint8_t> GetBytes(std::int64_t v) const override;
    std::vector<std::uint8_t> GetBytes(std::uint16_t v) const override;
    std::vector<std::uint8_t> GetBytes(std::uint32_t v) const override;
    std::vector<std::uint8_t> GetBytes(std::uint64_t v) const override;
    std::vector<std::uint8_t> GetBytes(float v) const override;
    std::vector<std::uint8_t> GetBytes(double v) const override;
    std::int16_t ToInt16(std::span<const std::uint8_t> bytes, int index) const override;
    std::int32_t ToInt32(std::span<const std::uint8_t> bytes, int index) const override;
    std::int64_t ToInt64(std::span<const std::uint8_t> bytes, int index) const override;
    std::uint16_t ToUInt16(std::span<const std::uint8_t> bytes, int index) const override;
    std::uint32_t ToUInt32(std::span<const std::uint8_t> bytes, int index) const override;
    std::uint64_t ToUInt64(std::span<const std::uint8_t> bytes, int index) const override;
    float ToSingle(std::span<const std::uint8_t> bytes, int index) const override;
    double ToDouble(std::span<const std::uint8_t> bytes, int index) const override;

    // `bytes` bytes at index as a 64-bit integer (checked as described above).
    std::int64_t FromBytes(std::span<const std::uint8_t> buffer, int index, int bytes) const;
    // The low `bytes` bytes of value.
    std::vector<std::uint8_t> ToBytes(std::int64_t value, int bytes) const;

protected:
    // Called by FromBytes after its checks, so an implementation may index the buffer directly.
    // The result must not be sign-extended for widths below 8; the typed readers cast it to the
    // wanted type.
    virtual std::int64_t FromBytesImpl(std::span<const std::uint8_t> buffer, int index, int bytes) const = 0;
    // Must return exactly `bytes` bytes. Higher bits are dropped without an error: 70000 (hex
    // 11170) in two bytes gives 11 70, which reads back as 4464.
    virtual std::vector<std::uint8_t> ToBytesImpl(std::int64_t value, int bytes) const = 0;
};

class BigEndianBitConverter final : public EndianBitConverter {
protected:
    std::int64_t FromBytesImpl(std::span<const std::uint8_t> buffer, int index, int bytes) const override;
    std::vector<std::uint8_t> ToBytesImpl(std::int64_t value, int bytes) const override;
};

}  // namespace Corvel
