/*
 * Turns MessagePack bytes into a tree of values and back, with lookups, comparison and a readable
 * text form over that tree. Decode() unpacks under the limits of LimitsFor() and hands the result
 * to FromObject(), which copies it recursively; Encode() goes the other way through Pack().
 * Packing and printing visit the variant `value`, the one piece of state, and branch on the
 * alternative it holds. Maps are vectors of pairs, so a lookup walks them from the front and the
 * order survives a round trip.
 */
#include "server/GameValue.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <sstream>
#include <stdexcept>

namespace Corvel::Server {

// Copies strings, bytes and children out of the msgpack object, so the result does not depend on
// the memory the object points into.
GameValue GameValue::FromObject(const msgpack::object& o) {
    switch (o.type) {
        case msgpack::type::NIL:
            return GameValue();
        case msgpack::type::BOOLEAN:
            return GameValue(o.via.boolean);
        case msgpack::type::POSITIVE_INTEGER:
            // Integers are kept signed whenever they fit: 5 becomes an int64, while
            // 9223372036854775808 (2^63) stays a uint64. AsInt() relies on the same limit.
            if (o.via.u64 <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
                return GameValue(static_cast<std::int64_t>(o.via.u64));
            }
            return GameValue(o.via.u64);
        case msgpack::type::NEGATIVE_INTEGER:
            return GameValue(o.via.i64);
        case msgpack::type::FLOAT32:
            // msgpack keeps a 32-bit float widened in f64; narrowing it again gives the first
            // value back and lets Pack() write it as 32 bits.
            return GameValue(static_cast<float>(o.via.f64));
        case msgpack::type::FLOAT64:
            return GameValue(o.via.f64);
        case msgpack::type::STR:
            // MessagePack strings carry a length and no closing zero, so the size has to be
            // passed.
            return GameValue(std::string(o.via.str.ptr, o.via.str.size));
        case msgpack::type::BIN: {
            auto* p = reinterpret_cast<const std::uint8_t*>(o.via.bin.ptr);
            return GameValue(std::vector<std::uint8_t>(p, p + o.via.bin.size));
        }
        case msgpack::type::ARRAY: {
            GameArray items;
            items.reserve(o.via.array.size);
            for (std::uint32_t i = 0; i < o.via.array.size; ++i) items.push_back(FromObject(o.via.array.ptr[i]));
            return GameValue(std::move(items));
        }
        case msgpack::type::MAP: {
            GameMap entries;
            entries.reserve(o.via.map.size);
            for (std::uint32_t i = 0; i < o.via.map.size; ++i) {
                const auto& kv = o.via.map.ptr[i];
                // A string key is taken as it is, because Text() would put quotes around it. Other
                // keys go through Text(): the integer 7 becomes "7" and nil becomes "null".
                std::string key = kv.key.type == msgpack::type::STR
                                      ? std::string(kv.key.via.str.ptr, kv.key.via.str.size)
                                      : FromObject(kv.key).Text();
                // Duplicate keys are all kept, and Pack() writes them all again; Find() sees the
                // first one.
                entries.emplace_back(std::move(key), FromObject(kv.val));
            }
            return GameValue(std::move(entries));
        }
        default:
            return GameValue();
    }
}

// A map entry takes at least two bytes, a key and a value, hence the half: 10 bytes may claim up
// to 10 array items but only 5 map entries.
msgpack::unpack_limit GameValue::LimitsFor(std::size_t bytes) {
    return msgpack::unpack_limit(bytes, bytes / 2, bytes, bytes, bytes, MAX_DEPTH);
}

GameValue GameValue::Decode(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) throw std::runtime_error("no bytes to decode");
    std::size_t offset = 0;
    msgpack::object_handle handle;
    msgpack::unpack(handle, reinterpret_cast<const char*>(bytes.data()), bytes.size(), offset, nullptr, nullptr,
                    LimitsFor(bytes.size()));
    // unpack() stops after the first value and leaves its end in `offset`. The bytes 01 02 hold
    // two values, so it stops at 1 of 2 and the input is refused.
    if (offset != bytes.size()) throw std::runtime_error("trailing bytes after the MessagePack value");
    // The handle owns the unpacked memory and dies on return, so the copying in FromObject() must
    // happen here.
    return FromObject(handle.get());
}

void GameValue::Pack(msgpack::packer<msgpack::sbuffer>& p) const {
    std::visit(
        [&p](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::nullptr_t>) {
                p.pack_nil();
            } else if constexpr (std::is_same_v<T, float>) {
                p.pack_float(x);
            } else if constexpr (std::is_same_v<T, double>) {
                p.pack_double(x);
            } else if constexpr (std::is_same_v<T, std::vector<std::uint8_t>>) {
                p.pack_bin(static_cast<std::uint32_t>(x.size()));
                p.pack_bin_body(reinterpret_cast<const char*>(x.data()), static_cast<std::uint32_t>(x.size()));
            } else if constexpr (std::is_same_v<T, GameArray>) {
                p.pack_array(static_cast<std::uint32_t>(x.size()));
                for (const auto& item : x) item.Pack(p);
            } else if constexpr (std::is_same_v<T, GameMap>) {
                p.pack_map(static_cast<std::uint32_t>(x.size()));
                for (const auto& [key, item] : x) {
                    p.pack(key);
                    item.Pack(p);
                }
            } else {
                // Booleans, both integer kinds and strings end here. The packer picks the shortest
                // integer form, so 5 takes one byte whether it is held signed or unsigned.
                p.pack(x);
            }
        },
        value);
}

std::vector<std::uint8_t> GameValue::Encode() const {
    msgpack::sbuffer buffer;
    msgpack::packer<msgpack::sbuffer> packer(buffer);
    Pack(packer);
    auto* begin = reinterpret_cast<const std::uint8_t*>(buffer.data());
    return std::vector<std::uint8_t>(begin, begin + buffer.size());
}

bool GameValue::IsInteger() const {
    return std::holds_alternative<std::int64_t>(value) || std::holds_alternative<std::uint64_t>(value);
}

bool GameValue::IsNumber() const {
    return IsInteger() || std::holds_alternative<float>(value) || std::holds_alternative<double>(value);
}

std::optional<std::string> GameValue::AsString() const {
    if (auto* s = std::get_if<std::string>(&value)) return *s;
    return std::nullopt;
}

// A uint64 above the int64 maximum gives an empty result instead of wrapping to a negative number.
// Floats are not converted, not even 3.0.
std::optional<std::int64_t> GameValue::AsInt() const {
    if (auto* i = std::get_if<std::int64_t>(&value)) return *i;
    if (auto* u = std::get_if<std::uint64_t>(&value)) {
        if (*u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return static_cast<std::int64_t>(*u);
    }
    return std::nullopt;
}

// Integers beyond 2^53 may be rounded: 9007199254740993 comes back as 9007199254740992.
std::optional<double> GameValue::AsDouble() const {
    if (auto* i = std::get_if<std::int64_t>(&value)) return static_cast<double>(*i);
    if (auto* u = std::get_if<std::uint64_t>(&value)) return static_cast<double>(*u);
    if (auto* f = std::get_if<float>(&value)) return *f;
    if (auto* d = std::get_if<double>(&value)) return *d;
    return std::nullopt;
}

std::optional<bool> GameValue::AsBool() const {
    if (auto* b = std::get_if<bool>(&value)) return *b;
    return std::nullopt;
}

const GameValue* GameValue::Find(std::string_view key) const {
    const auto* map = AsMap();
    if (!map) return nullptr;
    for (const auto& [k, v] : *map) {
        if (k == key) return &v;
    }
    return nullptr;
}

GameValue* GameValue::Find(std::string_view key) {
    // Dropping const is allowed because this overload is called on a non-const object. The pointer
    // goes stale once the map grows or is replaced.
    return const_cast<GameValue*>(static_cast<const GameValue*>(this)->Find(key));
}

// The returned reference points into the map's vector, so a later Set() that appends may move the
// entries and leave it dangling.
GameValue& GameValue::Set(std::string key, GameValue item) {
    // Whatever a non-map held, a string or an array for example, is thrown away here.
    if (!IsMap()) value = GameMap{};
    if (GameValue* existing = Find(key)) {
        *existing = std::move(item);
        return *existing;
    }
    auto& map = std::get<GameMap>(value);
    map.emplace_back(std::move(key), std::move(item));
    return map.back().second;
}

std::vector<std::string> GameValue::Keys() const {
    std::vector<std::string> keys;
    if (const auto* map = AsMap()) {
        for (const auto& entry : *map) keys.push_back(entry.first);
    }
    return keys;
}

std::string GameValue::StringAt(std::string_view key, std::string fallback) const {
    const GameValue* v = Find(key);
    // Another kind under the key counts as missing: the integer 5 gives the fallback, not "5".
    if (v && v->IsString()) return *v->AsString();
    return fallback;
}

std::int64_t GameValue::IntAt(std::string_view key, std::int64_t fallback) const {
    const GameValue* v = Find(key);
    if (v) {
        if (auto i = v->AsInt()) return *i;
    }
    return fallback;
}

bool GameValue::BoolAt(std::string_view key, bool fallback) const {
    const GameValue* v = Find(key);
    if (v) {
        // No truthiness is applied: an integer 1 under the key gives the fallback.
        if (auto b = v->AsBool()) return *b;
    }
    return fallback;
}

namespace {

void Quote(std::ostringstream& out, const std::string& s) {
    out << '"';
    for (char c : s) {
        if (c == '"' || c == '\\') {
            // A quote or backslash gets a backslash in front, so a"b is written as "a\"b".
            out << '\\' << c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
            out << buf;
        } else {
            out << c;
        }
    }
    out << '"';
}

void Write(std::ostringstream& out, const GameValue& v) {
    std::visit(
        [&out](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::nullptr_t>) {
                out << "null";
            } else if constexpr (std::is_same_v<T, bool>) {
                out << (x ? "true" : "false");
            } else if constexpr (std::is_same_v<T, std::string>) {
                Quote(out, x);
            } else if constexpr (std::is_same_v<T, std::vector<std::uint8_t>>) {
                out << "<" << x.size() << " bytes>";
            } else if constexpr (std::is_same_v<T, GameArray>) {
                out << '[';
                for (std::size_t i = 0; i < x.size(); ++i) {
                    // The comma goes before each item but the first, so an empty array prints as
                    // [].
                    if (i) out << ',';
                    Write(out, x[i]);
                }
                out << ']';
            } else if constexpr (std::is_same_v<T, GameMap>) {
                out << '{';
                for (std::size_t i = 0; i < x.size(); ++i) {
                    if (i) out << ',';
                    Quote(out, x[i].first);
                    out << ':';
                    Write(out, x[i].second);
                }
                out << '}';
            } else {
                // Numbers use the stream's default six significant digits, so the double 1234567.0
                // prints as 1.23457e+06. The text is for reading and does not restore the value.
                out << x;
            }
        },
        v.value);
}

}  // namespace

std::string GameValue::Text() const {
    std::ostringstream out;
    Write(out, *this);
    return out.str();
}

bool operator==(const GameValue& a, const GameValue& b) {
    if (a.IsInteger() && b.IsInteger()) {
        auto ai = a.AsInt();
        auto bi = b.AsInt();
        if (ai && bi) return *ai == *bi;
        // AsInt() is empty here only for a uint64 above the int64 maximum. If just one side is
        // that large they differ; if both are, the unsigned values decide.
        return !ai && !bi && std::get<std::uint64_t>(a.value) == std::get<std::uint64_t>(b.value);
    }
    // The variant compares the kind first, so 1.0f and 1.0 differ, and so do 1 and 1.0. Items of
    // arrays and maps come back through this operator, so nested integers also compare by value.
    return a.value == b.value;
}

}  // namespace Corvel::Server
