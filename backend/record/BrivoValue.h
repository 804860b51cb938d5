#pragma once
// One dynamically typed value of a BrivoObject.
//
// Every kind stays distinct: an int32 1, an int64 1 and a float 1.0 are three different values, and
// a list of ints is not a list of values. The typed getters, ContentEquals and both writers depend
// on the exact kind, so constructors map C++ types to kinds predictably:
//
//   bool                               -> Bool
//   int8/int16/int32 (also uint8)      -> Int32      (nothing stores narrower widths)
//   long, long long (int64_t)          -> Int64
//   uint16_t                           -> UInt16
//   unsigned int (uint32_t)            -> UInt32
//   unsigned long, unsigned long long  -> UInt64
//   float / double                     -> Float / Double
//   const char*, std::string(_view)    -> String (UTF-8)
//   BrivoBytesPtr                      -> Bytes
//   BrivoObjectPtr                     -> Record
//   BrivoListPtr                       -> List (list of values)
//   BrivoMapPtr                        -> Map (a plain map), or Record when it points at a BrivoObject
//   shared_ptr<T : IBrivoObjectConvertable> -> Convertible
//   shared_ptr<vector<int32_t|int64_t|float|double|std::string|BrivoObjectPtr>> -> the typed lists
//   nullptr, std::monostate, and any null shared_ptr -> Null
//   char                               -> not allowed (ambiguous between text and number)
//
// Records, lists, byte arrays, maps and convertibles are held by shared_ptr: copying a value shares
// them ("the same object" is the same pointer). A value is not synchronised; see BrivoObject.h.
//
// An empty record that a reader leaves unmade (UnmadeEmptyRecord) is a slot and nothing more until
// someone asks for it: Get, Data, AsRecord or a copy makes it, once, so that every later access and
// every copy sees the same record. A message of many empty maps so costs one slot per map. Making it
// writes to the value, which is one more reason for one thread at a time.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace Corvel {

namespace MessagePack {
class MessagePackSerializerNonAlloc;
}

class BrivoObject;
class BrivoMap;
class BrivoValue;
class IBrivoObjectConvertable;

using BrivoObjectPtr = std::shared_ptr<BrivoObject>;
using BrivoMapPtr = std::shared_ptr<BrivoMap>;
using BrivoList = std::vector<BrivoValue>;
using BrivoListPtr = std::shared_ptr<BrivoList>;
using BrivoBytes = std::vector<std::uint8_t>;
using BrivoBytesPtr = std::shared_ptr<BrivoBytes>;
using BrivoConvertablePtr = std::shared_ptr<IBrivoObjectConvertable>;

// Typed lists: sequences whose elements all have one kind. Writers treat them as arrays; the getters
// never give them out as a list of values.
using BrivoIntList = std::vector<std::int32_t>;
using BrivoInt64List = std::vector<std::int64_t>;
using BrivoFloatList = std::vector<float>;
using BrivoDoubleList = std::vector<double>;
using BrivoStringList = std::vector<std::string>;
using BrivoRecordList = std::vector<BrivoObjectPtr>;
using BrivoIntListPtr = std::shared_ptr<BrivoIntList>;
using BrivoInt64ListPtr = std::shared_ptr<BrivoInt64List>;
using BrivoFloatListPtr = std::shared_ptr<BrivoFloatList>;
using BrivoDoubleListPtr = std::shared_ptr<BrivoDoubleList>;
using BrivoStringListPtr = std::shared_ptr<BrivoStringList>;
using BrivoRecordListPtr = std::shared_ptr<BrivoRecordList>;

// The kinds, in the order of BrivoValue::Storage's alternatives.
enum class BrivoValueKind {
    Null,
    Bool,
    Int32,
    Int64,
    UInt16,
    UInt32,
    UInt64,
    Float,
    Double,
    String,
    Bytes,
    Record,
    List,
    Map,
    Convertible,
    IntList,
    Int64List,
    FloatList,
    DoubleList,
    StringList,
    RecordList,
};

std::string_view BrivoValueKindName(BrivoValueKind kind);

// A record's typed conversion to itself; the generated request records implement it. The MessagePack
// writer converts such a value before writing it; the own JSON writer writes it as null.
class IBrivoObjectConvertable {
public:
    virtual ~IBrivoObjectConvertable() = default;
    virtual BrivoObjectPtr ConvertToBrivoObject() const = 0;
};

class BrivoValue {
public:
    using Storage = std::variant<std::monostate, bool, std::int32_t, std::int64_t, std::uint16_t, std::uint32_t,
                                 std::uint64_t, float, double, std::string, BrivoBytesPtr, BrivoObjectPtr, BrivoListPtr,
                                 BrivoMapPtr, BrivoConvertablePtr, BrivoIntListPtr, BrivoInt64ListPtr, BrivoFloatListPtr,
                                 BrivoDoubleListPtr, BrivoStringListPtr, BrivoRecordListPtr>;

    BrivoValue() = default;
    // Copies share the held object; an unmade empty record is made first, so that both hold it.
    BrivoValue(const BrivoValue& other) : data_((other.MakeIfUnmade(), other.data_)) {}
    BrivoValue(BrivoValue&& other) noexcept = default;
    BrivoValue& operator=(const BrivoValue& other) {
        other.MakeIfUnmade();
        data_ = other.data_;
        return *this;
    }
    BrivoValue& operator=(BrivoValue&& other) noexcept = default;
    ~BrivoValue() = default;
    BrivoValue(std::nullptr_t) {}
    BrivoValue(std::monostate) {}
    BrivoValue(bool v) : data_(v) {}
    BrivoValue(char) = delete;
    template <class T>
        requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>)
    BrivoValue(T v) : data_(FromInteger(v)) {}
    BrivoValue(float v) : data_(v) {}
    BrivoValue(double v) : data_(v) {}
    BrivoValue(const char* text);  // null pointer -> Null
    BrivoValue(std::string text) : data_(std::move(text)) {}
    BrivoValue(std::string_view text) : data_(std::in_place_type<std::string>, text) {}
    BrivoValue(const std::optional<std::string>& text);  // nullopt -> Null
    BrivoValue(BrivoBytesPtr v) { SetPtr(std::move(v)); }
    BrivoValue(BrivoObjectPtr v) { SetPtr(std::move(v)); }
    BrivoValue(BrivoListPtr v) { SetPtr(std::move(v)); }
    BrivoValue(BrivoMapPtr v);  // a pointer to a BrivoObject gives a Record
    BrivoValue(BrivoIntListPtr v) { SetPtr(std::move(v)); }
    BrivoValue(BrivoInt64ListPtr v) { SetPtr(std::move(v)); }
    BrivoValue(BrivoFloatListPtr v) { SetPtr(std::move(v)); }
    BrivoValue(BrivoDoubleListPtr v) { SetPtr(std::move(v)); }
    BrivoValue(BrivoStringListPtr v) { SetPtr(std::move(v)); }
    BrivoValue(BrivoRecordListPtr v) { SetPtr(std::move(v)); }
    template <class T>
        requires std::is_base_of_v<IBrivoObjectConvertable, T>
    BrivoValue(std::shared_ptr<T> v) {
        SetPtr(BrivoConvertablePtr(std::move(v)));
    }

    // A Record-kind value whose empty record is made when it is first asked for.
    static BrivoValue UnmadeEmptyRecord() {
        BrivoValue v;
        v.data_.emplace<BrivoObjectPtr>();
        return v;
    }

    BrivoValueKind Kind() const { return static_cast<BrivoValueKind>(data_.index()); }
    bool IsNull() const { return data_.index() == 0; }
    // True for every sequence kind: bytes, list of values and the typed lists.
    bool IsSequence() const;

    // Exact-kind access: true / a pointer only when the value holds exactly T (no conversion).
    template <class T>
    bool Is() const {
        return std::holds_alternative<T>(data_);
    }
    template <class T>
    const T* Get() const {
        if constexpr (std::is_same_v<T, BrivoObjectPtr>) MakeIfUnmade();
        return std::get_if<T>(&data_);
    }
    template <class T>
    T* GetMutable() {
        if constexpr (std::is_same_v<T, BrivoObjectPtr>) MakeIfUnmade();
        return std::get_if<T>(&data_);
    }
    const Storage& Data() const {
        MakeIfUnmade();
        return data_;
    }

    // Shortcuts: the held object when the value is exactly that kind, else nullptr.
    BrivoObjectPtr AsRecord() const;
    BrivoListPtr AsList() const;
    const std::string* AsString() const { return Get<std::string>(); }

    // The invariant-culture conversions of the record's getters. Each returns false (and leaves
    // `out` at the zero value) when the value cannot become T. Supported T: bool, int32_t, int64_t,
    // uint16_t, float, double, std::string (numbers and booleans give their invariant text).
    bool ConvertTo(bool& out) const;
    bool ConvertTo(std::int32_t& out) const;
    bool ConvertTo(std::int64_t& out) const;
    bool ConvertTo(std::uint16_t& out) const;
    bool ConvertTo(float& out) const;
    bool ConvertTo(double& out) const;
    bool ConvertTo(std::string& out) const;

    // Values of the same kind with equal content (numbers, booleans, strings; a float NaN equals a
    // float NaN), or both null. Records, lists, maps, byte arrays and convertibles only when they are
    // the same object.
    static bool ContentEquals(const BrivoValue& a, const BrivoValue& b);

    // Calls fn(element) for each element of a sequence kind, each element as a BrivoValue (a byte as
    // Int32). Returns false, calling nothing, for a value that is not a sequence.
    template <class Fn>
    bool ForEachElement(Fn&& fn) const;
    // Element count of a sequence kind; 0 for other kinds.
    std::size_t SequenceSize() const;

private:
    // The writer takes an unmade empty record as it stands (a null record pointer) and writes an
    // empty map, making nothing.
    friend class MessagePack::MessagePackSerializerNonAlloc;
    const Storage& StoredData() const { return data_; }

    template <class T>
    static Storage FromInteger(T v) {
        if constexpr (std::is_same_v<T, std::uint16_t>) {
            return v;
        } else if constexpr (std::is_unsigned_v<T> && sizeof(T) == 4) {
            return static_cast<std::uint32_t>(v);
        } else if constexpr (std::is_unsigned_v<T> && sizeof(T) == 8) {
            return static_cast<std::uint64_t>(v);
        } else if constexpr (sizeof(T) == 8) {
            return static_cast<std::int64_t>(v);
        } else {
            static_assert(sizeof(T) <= 4);
            return static_cast<std::int32_t>(v);
        }
    }
    template <class P>
    void SetPtr(P p) {
        if (p) data_ = std::move(p);
    }
    // A held record pointer is never null otherwise: SetPtr keeps null pointers out.
    void MakeIfUnmade() const {
        if (const BrivoObjectPtr* record = std::get_if<BrivoObjectPtr>(&data_); record && !*record) MakeRecord();
    }
    void MakeRecord() const;

    mutable Storage data_;
};

template <class Fn>
bool BrivoValue::ForEachElement(Fn&& fn) const {
    return std::visit(
        [&](const auto& v) -> bool {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, BrivoListPtr>) {
                for (const BrivoValue& e : *v) fn(e);
                return true;
            } else if constexpr (std::is_same_v<V, BrivoBytesPtr>) {
                for (std::uint8_t b : *v) fn(BrivoValue(static_cast<std::int32_t>(b)));
                return true;
            } else if constexpr (std::is_same_v<V, BrivoIntListPtr> || std::is_same_v<V, BrivoInt64ListPtr> ||
                                 std::is_same_v<V, BrivoFloatListPtr> || std::is_same_v<V, BrivoDoubleListPtr> ||
                                 std::is_same_v<V, BrivoStringListPtr> || std::is_same_v<V, BrivoRecordListPtr>) {
                for (const auto& e : *v) fn(BrivoValue(e));
                return true;
            } else {
                return false;
            }
        },
        data_);
}

}  // namespace Corvel
