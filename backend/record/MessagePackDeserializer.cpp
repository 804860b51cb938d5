#include "backend/record/MessagePackDeserializer.h"

#include "backend/record/BrivoRecordArena.h"
#include "backend/record/TextEncoding.h"

#include <bit>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace Corvel::MessagePack {

namespace {

// A 32-bit length or count at or above this is refused outright.
constexpr std::uint64_t kMaxLength32 = 0x80000000ull;

std::string Hex(std::uint8_t b) {
    static constexpr char digits[] = "0123456789ABCDEF";
    return std::string("0x") + digits[b >> 4] + digits[b & 0x0F];
}

const char* FormatName(std::uint8_t b) {
    switch (b) {
        case 0xC1:
            return "never used";
        case 0xC7:
            return "ext 8";
        case 0xC8:
            return "ext 16";
        case 0xC9:
            return "ext 32";
        case 0xD4:
            return "fixext 1";
        case 0xD5:
            return "fixext 2";
        case 0xD6:
            return "fixext 4";
        case 0xD7:
            return "fixext 8";
        default:
            return "fixext 16";
    }
}

template <class T>
T FromBigEndian(T v) {
    if constexpr (std::endian::native == std::endian::big) return v;
    if constexpr (sizeof(T) == 4) return __builtin_bswap32(v);
    return __builtin_bswap64(v);
}

class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size, std::size_t maxValues)
        : begin_(data), p_(data), end_(data + size), maxValues_(maxValues) {}

    BrivoValue ReadValue() {
        const std::uint8_t* at = p_;
        const std::uint8_t b = Byte();
        if (b <= 0x7F) return static_cast<std::int32_t>(b);
        if (b <= 0x8F) return ReadMap(b & 0x0F, at);
        if (b <= 0x9F) return ReadArray(b & 0x0F, at);
        if (b <= 0xBF) return ReadString(b & 0x1F);
        if (b >= 0xE0) return static_cast<std::int32_t>(static_cast<std::int8_t>(b));
        switch (b) {
            case 0xC0:
                return nullptr;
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
                // 0xC1 and the ext/fixext families: their meaning is the sender's, not ours.
                Fail("unsupported format " + Hex(b) + " (" + FormatName(b) + ") at offset " + Offset(at));
        }
    }

    std::size_t Position() const { return static_cast<std::size_t>(p_ - begin_); }

private:
    [[noreturn, gnu::cold]] void Fail(const std::string& what) const {
        throw MessagePackParseError("MessagePack: " + what);
    }

    std::string Offset(const std::uint8_t* at) const { return std::to_string(at - begin_); }
    std::size_t Left() const { return static_cast<std::size_t>(end_ - p_); }

    // The checks stay small and inline; their messages are built out of the way.
    void Need(std::uint64_t n) const {
        if (n > Left()) [[unlikely]]
            NeedFailed(n);
    }
    [[noreturn, gnu::noinline, gnu::cold]] void NeedFailed(std::uint64_t n) const {
        Fail("unexpected end of input at offset " + Offset(p_) + " (" + std::to_string(n) + " bytes needed, " +
             std::to_string(Left()) + " left)");
    }

    std::uint8_t Byte() {
        if (p_ == end_) Need(1);
        return *p_++;
    }

    std::uint64_t Uint(int width) {
        Need(static_cast<std::uint64_t>(width));
        std::uint64_t v = 0;
        switch (width) {
            case 1:
                v = p_[0];
                break;
            case 2:
                v = (std::uint64_t{p_[0]} << 8) | p_[1];
                break;
            case 4: {
                std::uint32_t w;
                std::memcpy(&w, p_, 4);
                v = FromBigEndian(w);
                break;
            }
            default: {
                std::memcpy(&v, p_, 8);
                v = FromBigEndian(v);
            }
        }
        p_ += width;
        return v;
    }

    std::uint64_t Length32(const std::uint8_t* formatAt) {
        std::uint64_t n = Uint(4);
        if (n >= kMaxLength32) Fail("length " + std::to_string(n) + " at offset " + Offset(formatAt) + " is too large");
        return n;
    }

    // Every element takes at least `minBytesEach` bytes: a count that cannot fit into what is left,
    // or that with the counts announced before it claims more than the whole input, is refused
    // before anything is reserved for it; so is one that passes the value cap.
    void Announce(std::uint64_t count, std::uint64_t minBytesEach, const std::uint8_t* formatAt) {
        const std::uint64_t bytes = count * minBytesEach;  // no overflow: counts stay below 2^32, each at most 2
        claimedBytes_ += bytes;
        values_ += bytes;  // an element is one value, an entry two (its key and its value)
        if (bytes > Left() || claimedBytes_ > static_cast<std::uint64_t>(end_ - begin_) || values_ > maxValues_)
            [[unlikely]] AnnounceFailed(count, bytes, formatAt);
    }
    [[noreturn, gnu::noinline, gnu::cold]] void AnnounceFailed(std::uint64_t count, std::uint64_t bytes,
                                                              const std::uint8_t* formatAt) const {
        if (bytes > Left())
            Fail("count " + std::to_string(count) + " at offset " + Offset(formatAt) + " needs at least " +
                 std::to_string(bytes) + " bytes, " + std::to_string(Left()) + " left");
        if (claimedBytes_ > static_cast<std::uint64_t>(end_ - begin_))
            Fail("count " + std::to_string(count) + " at offset " + Offset(formatAt) +
                 " claims more bytes than the message has (" + std::to_string(end_ - begin_) + ")");
        Fail("more than " + std::to_string(maxValues_) + " values (count " + std::to_string(count) + " at offset " +
             Offset(formatAt) + ")");
    }

    // Converts to the next value where it is needed, so that a list or a map builds the value in
    // its own slot instead of moving it there.
    struct NextValue {
        Reader& r;
        operator BrivoValue() const { return r.ReadValue(); }
    };

    struct DepthScope {
        Reader& r;
        DepthScope(Reader& reader, const std::uint8_t* at) : r(reader) {
            if (++r.depth_ > MessagePackDeserializer::MAX_NESTING_DEPTH) [[unlikely]]
                r.Fail("nesting deeper than " + std::to_string(MessagePackDeserializer::MAX_NESTING_DEPTH) +
                       " levels at offset " + r.Offset(at));
        }
        ~DepthScope() { --r.depth_; }
    };

    // The next `length` bytes as text, moved past. Plain ASCII (nearly every key and most texts)
    // is taken as it is; anything else goes through the UTF-8 check.
    std::string_view RawText(std::uint64_t length) {
        Need(length);
        std::string_view raw(reinterpret_cast<const char*>(p_), static_cast<std::size_t>(length));
        p_ += length;
        return raw;
    }
    // A word at a time; the last word overlaps the one before rather than looping over the tail.
    static bool IsAscii(std::string_view raw) {
        const char* p = raw.data();
        const std::size_t n = raw.size();
        auto load64 = [](const char* at) {
            std::uint64_t w;
            std::memcpy(&w, at, 8);
            return w;
        };
        auto load32 = [](const char* at) {
            std::uint32_t w;
            std::memcpy(&w, at, 4);
            return w;
        };
        std::uint64_t any = 0;
        if (n >= 8) {
            for (std::size_t i = 0; i + 8 <= n; i += 8) any |= load64(p + i);
            any |= load64(p + n - 8);
        } else if (n >= 4) {
            any = load32(p) | load32(p + n - 4);
        } else {
            for (std::size_t i = 0; i < n; ++i) any |= static_cast<unsigned char>(p[i]);
        }
        return (any & 0x8080808080808080ull) == 0;
    }
    // Built in the value's own storage (no string moved into it).
    BrivoValue ReadString(std::uint64_t length) {
        std::string_view raw = RawText(length);
        return IsAscii(raw) ? BrivoValue(raw) : BrivoValue(TextEncoding::SanitizeUtf8(raw));
    }

    BrivoValue ReadBytes(std::uint64_t length) {
        Need(length);
        auto bytes = std::make_shared<BrivoBytes>(p_, p_ + length);
        p_ += length;
        return bytes;
    }

    BrivoValue ReadArray(std::uint64_t count, const std::uint8_t* at) {
        DepthScope scope(*this, at);
        Announce(count, 1, at);
        auto list = std::make_shared<BrivoList>();
        if (count == 0) return list;
        list->reserve(static_cast<std::size_t>(count));
        for (std::uint64_t i = 0; i < count; ++i) list->emplace_back(NextValue{*this});
        return list;
    }

    BrivoValue ReadMap(std::uint64_t count, const std::uint8_t* at) {
        DepthScope scope(*this, at);
        Announce(count, 2, at);
        // An empty map is made only when someone asks for it: a message of many costs a slot each.
        if (count == 0) return BrivoValue::UnmadeEmptyRecord();
        auto record = BrivoObject::CreateWithRoom(static_cast<std::size_t>(count), &arena_);
        if (count >= BrivoMap::INDEX_THRESHOLD) record->Reserve(static_cast<std::size_t>(count));
        // Keys are told apart on their bytes; a sanitised one may meet another, so then the full check.
        BrivoMap::DistinctKeys keys;
        bool allAscii = true;
        for (std::uint64_t i = 0; i < count; ++i) {
            std::string_view key = ReadKey();
            keys.Add(key);
            if (IsAscii(key)) {
                record->AppendEntry(key, NextValue{*this});
            } else {
                allAscii = false;
                record->AppendEntry(TextEncoding::SanitizeUtf8(key), NextValue{*this});
            }
        }
        record->EndAppend(allAscii && keys.Distinct());
        return record;
    }

    // The key's bytes as they stand; the input outlives the map being read.
    std::string_view ReadKey() {
        const std::uint8_t* at = p_;
        const std::uint8_t b = Byte();
        if (b >= 0xA0 && b <= 0xBF) return RawText(b & 0x1F);
        if (b == 0xD9) return RawText(Uint(1));
        if (b == 0xDA) return RawText(Uint(2));
        if (b == 0xDB) return RawText(Length32(at));
        Fail("map key at offset " + Offset(at) + " is not a string (format " + Hex(b) + ")");
    }

    BrivoRecordArena arena_;  // the message's records
    const std::uint8_t* begin_;
    const std::uint8_t* p_;
    const std::uint8_t* end_;
    std::size_t maxValues_;
    std::uint64_t claimedBytes_ = 0;
    std::uint64_t values_ = 1;
    int depth_ = 0;
};

}  // namespace

MessagePackDeserializer::Result MessagePackDeserializer::ParseValue(std::span<const std::uint8_t> bytes,
                                                                    std::size_t maxValues) {
    Reader reader(bytes.data(), bytes.size(), maxValues);
    Result result;
    result.value = reader.ReadValue();
    result.bytesRead = reader.Position();
    return result;
}

BrivoValue MessagePackDeserializer::Parse(std::span<const std::uint8_t> bytes) { return ParseValue(bytes).value; }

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
