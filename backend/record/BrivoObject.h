#pragma once
// BrivoObject: the backend's dynamic record. Every request, reply, push, request parameter block and
// the server configuration is one. Held by shared_ptr (BrivoObjectPtr); "the same record" means the
// same pointer.
//
// Building:
//   auto obj = BrivoObject::Create();                 // empty
//   auto obj = BrivoObject::Create({{"t", "attr.set"}, {"id", 5}});
//   obj->Set("k", 5).Set("name", "x");                // int32 5, string "x"; chaining
//   obj->Set("data", BrivoObject::Create());          // nested record
//   obj->Set("list", std::make_shared<BrivoList>(BrivoList{1, "a"}));   // list of values
//   obj->Set("ids", std::make_shared<BrivoIntList>(BrivoIntList{1, 2}));  // typed list of ints
//   obj->Set("n", nullptr);                           // present with null
// See BrivoValue.h for how C++ types map to value kinds (int -> Int32, int64_t -> Int64, ...).
//
// Reading:
//   (*obj)["k"]                        the stored BrivoValue, a null value when missing (never inserts)
//   obj->Find("k")                     pointer to the stored value or nullptr
//   obj->SafeGetValue<int>("k", 0)     converted value, or the default when missing or unconvertible
//   obj->SafeGetString("k", "d")       "d" when missing, "" when null, the invariant text of a number
//   obj->SafeGetValue<BrivoObjectPtr>("data", nullptr)  the nested record (exact kind only)
//   BrivoObject::TryGetValue<float>(map, "k", out)      the static forms take any BrivoMap
//
// Getter rules (TryGetValue<T>, and SafeGetValue<T> = TryGetValue ? value : default):
//   missing key -> zero value of T, false.
//   stored value of exactly kind T -> it, true.
//   value kinds T (bool, int32_t, int64_t, uint16_t, float, double): null -> false; otherwise the
//     invariant conversion of BrivoValue::ConvertTo (floats to integers round half to even; texts are
//     parsed with surrounding white space; out of range fails; records, lists and the like fail).
//   reference kinds T: null -> none (nullptr / nullopt / "" for std::string), true. So a present null
//     gives none, not the caller's default.
//     BrivoObjectPtr, BrivoListPtr, BrivoMapPtr, BrivoBytesPtr, BrivoConvertablePtr and the typed-list
//     pointers: only the exact kind (a list of ints is not a list of values; a plain map is not a
//     record). std::optional<std::string> and std::string: a string, or the invariant text of a number
//     or boolean ("True", "False", "12", "1.5", "1E+20"). BrivoValue: any stored value.
//
// Serial forms: ToJSONString / ConvertToJSONString / FromJSONString (own JSON form),
// ToStandardJSONString / FromStandardJSONString (standard JSON). MessagePack: see
// MessagePackSerializerNonAlloc.h and MessagePackDeserializer.h.
//
// Threads: nothing is synchronised; a record is built and read by one thread at a time and crosses
// threads only by hand-over.

#include "backend/record/BrivoMap.h"
#include "backend/record/BrivoValue.h"

#include <initializer_list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

namespace Corvel {

// The own JSON reader's syntax error. what() is the full message
// "BrivoObjectJSONParserError : <message> at position: <n> near \"<excerpt>\"".
class BrivoJSONParseError : public std::runtime_error {
public:
    BrivoJSONParseError(const std::string& full, std::string message, int position)
        : std::runtime_error(full), message_(std::move(message)), position_(position) {}
    const std::string& Message() const { return message_; }
    int Position() const { return position_; }

private:
    std::string message_;
    int position_;
};

// FromJSONString of a text whose top level is neither an object nor null.
class BrivoJSONTypeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class BrivoRecordArena;

namespace Detail {
template <class T>
inline constexpr bool IsBrivoValueKindTarget =
    std::is_same_v<T, bool> || std::is_same_v<T, std::int32_t> || std::is_same_v<T, std::int64_t> ||
    std::is_same_v<T, std::uint16_t> || std::is_same_v<T, float> || std::is_same_v<T, double>;
template <class T>
struct IsSharedPtr : std::false_type {};
template <class U>
struct IsSharedPtr<std::shared_ptr<U>> : std::true_type {};
}  // namespace Detail

class BrivoObject : public BrivoMap {
public:
    BrivoObject() { isRecord_ = true; }
    BrivoObject(std::initializer_list<Entry> entries) : BrivoMap(entries) { isRecord_ = true; }
    // A shallow copy of any map: nested records and lists are shared, not copied.
    explicit BrivoObject(const BrivoMap& other) : BrivoMap(other) { isRecord_ = true; }
    BrivoObject(const BrivoObject& other) : BrivoMap(other) { isRecord_ = true; }
    BrivoObject(BrivoObject&& other) noexcept : BrivoMap(std::move(other)) { isRecord_ = true; }
    BrivoObject& operator=(const BrivoObject&) = default;
    BrivoObject& operator=(BrivoObject&&) = default;

    static BrivoObjectPtr Create() { return std::make_shared<BrivoObject>(); }
    static BrivoObjectPtr Create(std::initializer_list<Entry> entries) {
        return std::make_shared<BrivoObject>(entries);
    }
    static BrivoObjectPtr CopyOf(const BrivoMap& other) { return std::make_shared<BrivoObject>(other); }
    // An empty record with room for `entries` entries in its own block (a decoder that knows the
    // count makes each map in one allocation), cut from `arena` when one is given.
    static BrivoObjectPtr CreateWithRoom(std::size_t entries, BrivoRecordArena* arena = nullptr);

    BrivoObject& Set(std::string_view key, BrivoValue value) {
        BrivoMap::Set(key, std::move(value));
        return *this;
    }

    // ---- typed getters ----
    using BrivoMap::TryGetValue;

    template <class T>
    static bool TryGetValue(const BrivoMap& map, std::string_view key, T& value);

    template <class T>
    static T SafeGetValue(const BrivoMap& map, std::string_view key, T defaultValue) {
        T value{};
        return TryGetValue<T>(map, key, value) ? value : defaultValue;
    }
    template <class T>
    T SafeGetValue(std::string_view key, T defaultValue) const {
        return SafeGetValue<T>(*this, key, std::move(defaultValue));
    }

    static std::string SafeGetString(const BrivoMap& map, std::string_view key, std::string_view defaultValue);
    std::string SafeGetString(std::string_view key, std::string_view defaultValue = "") const {
        return SafeGetString(*this, key, defaultValue);
    }

    // True when both are the same object (or both null), or both have the same count and, ordered by
    // key, equal keys and BrivoValue::ContentEquals values.
    static bool ContentEquals(const BrivoMap* first, const BrivoMap* second);
    static bool ContentEquals(const BrivoMapPtr& first, const BrivoMapPtr& second) {
        return ContentEquals(first.get(), second.get());
    }
    static bool ContentEquals(const BrivoObjectPtr& first, const BrivoObjectPtr& second) {
        return ContentEquals(static_cast<const BrivoMap*>(first.get()), static_cast<const BrivoMap*>(second.get()));
    }

    // Disposes nested records (recursively; values inside lists are left alone), then removes every
    // entry. The record stays usable, empty.
    void Dispose();

    // ---- own JSON form ----
    // Compact text: keys written raw (the key "params" as "param"), strings with only backslash and
    // quote escaped, numbers in invariant lower-case text, convertibles and other kinds as null.
    std::string ToJSONString() const;
    static std::string ConvertToJSONString(const BrivoValue& value);
    static void ConvertToJSONString(const BrivoValue& value, std::string& out);
    static void ConvertToJSONString(const BrivoMap& map, std::string& out);
    // Parses the own JSON form (comments allowed; lenient mode also takes leading/trailing commas,
    // NaN and 0x hex numbers). An object gives its record, the literal null gives nullptr; any other
    // top-level value throws BrivoJSONTypeError; syntax errors throw BrivoJSONParseError.
    static BrivoObjectPtr FromJSONString(std::string_view text, bool strict = true);

    // ---- standard JSON pair (nlohmann ordered_json) ----
    std::string ToStandardJSONString() const;
    // The standard JSON text of any value (a record, a list, or a single string or number).
    static std::string ConvertToStandardJSONString(const BrivoValue& value);
    // An object's top-level entries are copied into a new record (nested objects stay plain maps);
    // any other value is wrapped as {"data": value}. Library errors reach the caller.
    static BrivoObjectPtr FromStandardJSONString(std::string_view text);

};

template <class T>
bool BrivoObject::TryGetValue(const BrivoMap& map, std::string_view key, T& value) {
    value = T{};
    const BrivoValue* stored = map.Find(key);
    if (!stored) return false;
    if constexpr (std::is_same_v<T, BrivoValue>) {
        value = *stored;
        return true;
    } else if constexpr (Detail::IsBrivoValueKindTarget<T>) {
        if (stored->IsNull()) return false;
        if (stored->ConvertTo(value)) return true;
        value = T{};
        return false;
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (stored->IsNull()) return true;
        if (stored->ConvertTo(value)) return true;
        value.clear();
        return false;
    } else if constexpr (std::is_same_v<T, std::optional<std::string>>) {
        if (stored->IsNull()) return true;
        std::string text;
        if (!stored->ConvertTo(text)) return false;
        value = std::move(text);
        return true;
    } else if constexpr (Detail::IsSharedPtr<T>::value) {
        if (stored->IsNull()) return true;
        if (const T* p = stored->Get<T>()) {
            value = *p;
            return true;
        }
        return false;
    } else {
        static_assert(Detail::IsSharedPtr<T>::value, "unsupported BrivoObject getter type");
        return false;
    }
}

}  // namespace Corvel

namespace Corvel::Brivo {

// A request type and, optionally, the data an equal pending request must carry (none when only the
// type counts). Built implicitly from a message-type string.
struct BrivoRequestDescriptor {
    std::optional<std::string> MessageType;
    BrivoObjectPtr Data;

    BrivoRequestDescriptor() = default;
    BrivoRequestDescriptor(std::string messageType) : MessageType(std::move(messageType)) {}
    BrivoRequestDescriptor(const char* messageType) {
        if (messageType) MessageType = messageType;
    }
    BrivoRequestDescriptor(std::string messageType, BrivoObjectPtr data)
        : MessageType(std::move(messageType)), Data(std::move(data)) {}
};

}  // namespace Corvel::Brivo
