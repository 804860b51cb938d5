#pragma once
// A MessagePack value as the fake game server sees it: maps keep their keys in the order they
// came in (or were added), floats keep their width. Decoded and encoded with msgpack-cxx only.

#include <msgpack.hpp>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace Corvel::Server {

struct GameValue;
using GameArray = std::vector<GameValue>;
using GameEntry = std::pair<std::string, GameValue>;
// An ordered string-keyed map: the order is the order of arrival or insertion.
using GameMap = std::vector<GameEntry>;

struct GameValue {
    std::variant<std::nullptr_t, bool, std::int64_t, std::uint64_t, float, double, std::string,
                 std::vector<std::uint8_t>, GameArray, GameMap>
        value;

    GameValue() : value(nullptr) {}
    GameValue(std::nullptr_t) : value(nullptr) {}
    GameValue(bool b) : value(b) {}
    GameValue(int i) : value(std::int64_t{i}) {}
    GameValue(std::int64_t i) : value(i) {}
    GameValue(std::uint64_t u) : value(u) {}
    GameValue(float f) : value(f) {}
    GameValue(double d) : value(d) {}
    GameValue(const char* s) : value(std::string(s)) {}
    GameValue(std::string s) : value(std::move(s)) {}
    GameValue(std::string_view s) : value(std::string(s)) {}
    GameValue(std::vector<std::uint8_t> b) : value(std::move(b)) {}
    GameValue(GameArray a) : value(std::move(a)) {}
    GameValue(GameMap m) : value(std::move(m)) {}

    // Map literal: GameValue::Map({{"key", "money"}, {"val", 10}}).
    static GameValue Map(std::initializer_list<GameEntry> entries = {}) { return GameValue(GameMap(entries)); }
    static GameValue Array(std::initializer_list<GameValue> items = {}) { return GameValue(GameArray(items)); }

    // Deepest nesting a decoded message may have.
    static constexpr std::size_t MAX_DEPTH = 64;
    // Limits for unpacking `bytes` bytes: no count can claim more items than there are bytes, so a
    // short message cannot make the decoder reserve room for billions of them.
    static msgpack::unpack_limit LimitsFor(std::size_t bytes);

    // Non-map keys are turned into their text form; an extension value becomes nil.
    static GameValue FromObject(const msgpack::object& object);
    // Throws std::runtime_error on bytes that are not exactly one MessagePack value.
    static GameValue Decode(std::span<const std::uint8_t> bytes);
    // Integers in their smallest form, floats in their own width, maps in their order.
    std::vector<std::uint8_t> Encode() const;
    void Pack(msgpack::packer<msgpack::sbuffer>& packer) const;

    bool IsNil() const { return std::holds_alternative<std::nullptr_t>(value); }
    bool IsMap() const { return std::holds_alternative<GameMap>(value); }
    bool IsArray() const { return std::holds_alternative<GameArray>(value); }
    bool IsString() const { return std::holds_alternative<std::string>(value); }
    bool IsInteger() const;
    bool IsNumber() const;

    // Typed views; empty when the value is of another kind (no conversion between kinds, except
    // integers of either sign that fit).
    std::optional<std::string> AsString() const;
    std::optional<std::int64_t> AsInt() const;
    std::optional<double> AsDouble() const;  // integers and floats
    std::optional<bool> AsBool() const;
    const GameMap* AsMap() const { return std::get_if<GameMap>(&value); }
    const GameArray* AsArray() const { return std::get_if<GameArray>(&value); }
    GameArray* AsArray() { return std::get_if<GameArray>(&value); }

    // Map access: first entry with `key`; null when this is no map or has no such key.
    const GameValue* Find(std::string_view key) const;
    GameValue* Find(std::string_view key);
    // Replaces the first entry with `key` or appends one; turns a non-map into an empty map first.
    GameValue& Set(std::string key, GameValue item);
    // Keys of a map in their order; empty for other kinds.
    std::vector<std::string> Keys() const;

    // Shortcuts for looking into a map: the text / integer / flag under `key`, or the fallback.
    std::string StringAt(std::string_view key, std::string fallback = {}) const;
    std::int64_t IntAt(std::string_view key, std::int64_t fallback = 0) const;
    bool BoolAt(std::string_view key, bool fallback = false) const;

    // JSON-like text for assertion messages ("k": v, in order; bytes as <n bytes>).
    std::string Text() const;

    // Same kind and content; integers compare by value across signedness, maps by order.
    friend bool operator==(const GameValue& a, const GameValue& b);
};

}  // namespace Corvel::Server
