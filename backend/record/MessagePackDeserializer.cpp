#include "backend/record/MessagePackDeserializer.h"

#include "backend/record/TextEncoding.h"

#include <bit>
#include <iterator>
#include <string>
#include <vector>

namespace Corvel::MessagePack {

namespace {

// A 32-bit length or count at or above this is refused outright.
constexpr std::uint64_t kMaxLength32 = 0x80000000ull;

class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    BrivoValue ReadValue() {
        const std::size_t at = pos_;
        const std::uint8_t b = Byte();
        if (b <= 0x7F) return static_cast<std::int32_t>(b);
        if (b <= 0x8F) return ReadMap(b & 0x0F, at);
        if (b <= 0x9F) return ReadArray(b & 0x0F, at);
        if (b <= 0xBF) return ReadString(b & 0x1F);
        if (b >= 0xE0) return static_cast<std::int32_t>(static_cast<std::int8_t>(b));
        switch (b) {
            case 0xC2:
                return false;
            case 0xC3:
                return true;
            case 0xC4:
                return ReadBytes(Uint(1));
            case 0xC5:
                return ReadBytes(Uint(2));
            case 0xC6:
                return ReadBytes(Length32(at));
            case 0xCA:
                return std::bit_cast<float>(static_cast<std::uint32_t>(Uint(4)));
            case 0xCB:
                return std::bit_cast<double>(Uint(8));
            case 0xCC:
                return static_cast<std::int32_t>(Uint(1));
            case 0xCD:
                return static_cast<std::uint16_t>(Uint(2));
            case 0xCE:
                return static_cast<std::uint32_t>(Uint(4));
            case 0xCF:
                return Uint(8);
            case 0xD0:
                return static_cast<std::int32_t>(static_cast<std::int8_t>(Uint(1)));
            case 0xD1:
                return static_cast<std::int32_t>(static_cast<std::int16_t>(Uint(2)));
            case 0xD2:
                return static_cast<std::int32_t>(static_cast<std::uint32_t>(Uint(4)));
            case 0xD3:
                return static_cast<std::int64_t>(Uint(8));
            case 0xD9:
                return ReadString(Uint(1));
            case 0xDA:
                return ReadString(Uint(2));
            case 0xDB:
                return ReadString(Length32(at));
            case 0xDC:
                return ReadArray(Uint(2), at);
            case 0xDD:
                return ReadArray(Length32(at), at);
            case 0xDE:
                return ReadMap(Uint(2), at);
            case 0xDF:
                return ReadMap(Length32(at), at);
            default:
                // nil, the never-used 0xC1, ext 8/16/32 and fixext 1-16: only the format byte.
                return nullptr;
        }
    }

    std::size_t Position() const { return pos_; }

private:
    [[noreturn]] void Fail(const std::string& what) const { throw MessagePackParseError("MessagePack: " + what); }

    void Need(std::uint64_t n) const {
        if (n > size_ - pos_)
            Fail("unexpected end of input at offset " + std::to_string(pos_) + " (" + std::to_string(n) +
                 " bytes needed, " + std::to_string(size_ - pos_) + " left)");
    }

    std::uint8_t Byte() {
        Need(1);
        return data_[pos_++];
    }

    std::uint64_t Uint(int width) {
        Need(static_cast<std::uint64_t>(width));
        std::uint64_t v = 0;
        for (int i = 0; i < width; ++i) v = (v << 8) | data_[pos_++];
        return v;
    }

    std::uint64_t Length32(std::size_t formatAt) {
        std::uint64_t n = Uint(4);
        if (n >= kMaxLength32)
            Fail("length " + std::to_string(n) + " at offset " + std::to_string(formatAt) + " is too large");
        return n;
    }

    // Every element takes at least `minBytesEach` bytes; a count that cannot fit is refused before
    // anything is reserved for it.
    void CheckCount(std::uint64_t count, std::uint64_t minBytesEach, std::size_t formatAt) const {
        if (count > (size_ - pos_) / minBytesEach)
            Fail("count " + std::to_string(count) + " at offset " + std::to_string(formatAt) + " needs at least " +
                 std::to_string(count * minBytesEach) + " bytes, " + std::to_string(size_ - pos_) + " left");
    }

    struct DepthScope {
        Reader& r;
        DepthScope(Reader& reader, std::size_t at) : r(reader) {
            if (++r.depth_ > MessagePackDeserializer::MAX_NESTING_DEPTH)
                r.Fail("nesting deeper than " + std::to_string(MessagePackDeserializer::MAX_NESTING_DEPTH) +
                       " levels at offset " + std::to_string(at));
        }
        ~DepthScope() { --r.depth_; }
    };

    BrivoValue ReadString(std::uint64_t length) {
        Need(length);
        std::string_view raw(reinterpret_cast<const char*>(data_ + pos_), static_cast<std::size_t>(length));
        pos_ += static_cast<std::size_t>(length);
        return TextEncoding::SanitizeUtf8(raw);
    }

    BrivoValue ReadBytes(std::uint64_t length) {
        Need(length);
        auto bytes = std::make_shared<BrivoBytes>(data_ + pos_, data_ + pos_ + length);
        pos_ += static_cast<std::size_t>(length);
        return bytes;
    }

    BrivoValue ReadArray(std::uint64_t count, std::size_t at) {
        DepthScope scope(*this, at);
        CheckCount(count, 1, at);
        auto list = std::make_shared<BrivoList>();
        list->reserve(static_cast<std::size_t>(count));
        for (std::uint64_t i = 0; i < count; ++i) list->push_back(ReadValue());
        return list;
    }

    BrivoValue ReadMap(std::uint64_t count, std::size_t at) {
        DepthScope scope(*this, at);
        CheckCount(count, 2, at);
        auto record = BrivoObject::Create();
        record->Reserve(static_cast<std::size_t>(count));
        for (std::uint64_t i = 0; i < count; ++i) {
            std::string key = ReadKey();
            record->Set(key, ReadValue());
        }
        return record;
    }

    std::string ReadKey() {
        const std::uint8_t b = Byte();
        std::uint64_t length;
        if (b >= 0xA0 && b <= 0xBF)
            length = b & 0x1F;
        else if (b == 0xD9)
            length = Uint(1);
        else if (b == 0xDA)
            length = Uint(2);
        else if (b == 0xDB)
            length = Length32(pos_ - 1);
        else
            return {};
        Need(length);
        std::string_view raw(reinterpret_cast<const char*>(data_ + pos_), static_cast<std::size_t>(length));
        pos_ += static_cast<std::size_t>(length);
        return TextEncoding::SanitizeUtf8(raw);
    }

    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
    int depth_ = 0;
};

}  // namespace

BrivoValue MessagePackDeserializer::Parse(std::span<const std::uint8_t> bytes) {
    Reader reader(bytes.data(), bytes.size());
    return reader.ReadValue();
}

BrivoValue MessagePackDeserializer::Parse(std::span<const std::uint8_t> array, std::size_t offset, std::size_t count) {
    if (offset > array.size() || count > array.size() - offset)
        throw MessagePackParseError("MessagePack: segment " + std::to_string(offset) + "+" + std::to_string(count) +
                                    " lies outside the " + std::to_string(array.size()) + "-byte array");
    return Parse(array.subspan(offset, count));
}

BrivoValue MessagePackDeserializer::Parse(std::istream& stream) {
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    return Parse(std::span<const std::uint8_t>(bytes));
}

}  // namespace Corvel::MessagePack
