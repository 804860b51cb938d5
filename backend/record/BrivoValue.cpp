/*
 * Builds dynamically typed values and converts them to the type a caller asks for. The stored
 * variant decides everything: a matching kind is returned directly, text goes through the
 * InvariantNumber parsers, and other numbers are first reduced to a NumberView so that the integer
 * and floating templates need only a few cases. Failed conversions return false and leave a zero,
 * false or empty output. Equality compares kinds first, then scalars by value and shared objects
 * by identity.
 */
#include "backend/record/BrivoValue.h"

#include "backend/record/BrivoObject.h"
#include "backend/record/InvariantNumber.h"

#include <cmath>
#include <limits>

namespace Corvel {

std::string_view BrivoValueKindName(BrivoValueKind kind) {
    // Indexed by the enum's numeric value, so the order here must follow the enum. A value past
    // the end gives "?" instead of reading outside the table.
    static constexpr std::string_view names[] = {
        "Null",   "Bool",   "Int32", "Int64", "UInt16",      "UInt32",  "UInt64",    "Float",     "Double",     "String",
        "Bytes",  "Record", "List",  "Map",   "Convertible", "IntList", "Int64List", "FloatList", "DoubleList", "StringList",
        "RecordList",
    };
    auto i = static_cast<std::size_t>(kind);
    return i < std::size(names) ? names[i] : "?";
}

// A null pointer leaves the value Null. Building a std::string from it would be undefined
// behaviour.
BrivoValue::BrivoValue(const char* text) {
    if (text) data_ = std::string(text);
}

BrivoValue::BrivoValue(const std::optional<std::string>& text) {
    if (text) data_ = *text;
}

// Stores a map that is really a record under the record type, so its kind doesn't depend on the
// pointer type it arrived through. The static cast is valid only because IsRecord is checked
// first.
BrivoValue::BrivoValue(BrivoMapPtr v) {
    if (!v) return;
    if (v->IsRecord())
        data_ = std::static_pointer_cast<BrivoObject>(std::move(v));
    else
        data_ = std::move(v);
}

// Const, yet it writes data_, so a value that stands for an empty record can get its object when
// it is first needed by a const method.
void BrivoValue::MakeRecord() const { data_ = std::make_shared<BrivoObject>(); }

bool BrivoValue::IsSequence() const {
    switch (Kind()) {
        case BrivoValueKind::Bytes:
        case BrivoValueKind::List:
        case BrivoValueKind::IntList:
        case BrivoValueKind::Int64List:
        case BrivoValueKind::FloatList:
        case BrivoValueKind::DoubleList:
        case BrivoValueKind::StringList:
        case BrivoValueKind::RecordList:
            return true;
        default:
            return false;
    }
}

// Gives 0 both for an empty sequence and for a value that is no sequence; IsSequence tells the two
// apart.
std::size_t BrivoValue::SequenceSize() const {
    return std::visit(
        [](const auto& v) -> std::size_t {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, BrivoListPtr> || std::is_same_v<V, BrivoBytesPtr> ||
                          std::is_same_v<V, BrivoIntListPtr> || std::is_same_v<V, BrivoInt64ListPtr> ||
                          std::is_same_v<V, BrivoFloatListPtr> || std::is_same_v<V, BrivoDoubleListPtr> ||
                          std::is_same_v<V, BrivoStringListPtr> || std::is_same_v<V, BrivoRecordListPtr>)
                return v->size();
            else
                return 0;
        },
        data_);
}

// Null means either no record or another kind; nothing is converted.
BrivoObjectPtr BrivoValue::AsRecord() const {
    const BrivoObjectPtr* p = Get<BrivoObjectPtr>();
    return p ? *p : nullptr;
}

BrivoListPtr BrivoValue::AsList() const {
    const BrivoListPtr* p = Get<BrivoListPtr>();
    return p ? *p : nullptr;
}

namespace {

// The stored number as an exact integer or a floating value, or neither for other kinds.
struct NumberView {
    enum { None, Signed, Unsigned, Floating } kind = None;
    std::int64_t s = 0;
    std::uint64_t u = 0;
    double f = 0;
};

NumberView ViewNumber(const BrivoValue::Storage& data) {
    NumberView n;
    std::visit(
        [&](const auto& v) {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, bool>) {
                // A bool counts as the integer 0 or 1, which is why true converts to int 1.
                n.kind = NumberView::Signed;
                n.s = v ? 1 : 0;
            } else if constexpr (std::is_same_v<V, std::int32_t> || std::is_same_v<V, std::int64_t>) {
                n.kind = NumberView::Signed;
                n.s = v;
            } else if constexpr (std::is_same_v<V, std::uint16_t> || std::is_same_v<V, std::uint32_t> ||
                                 std::is_same_v<V, std::uint64_t>) {
                n.kind = NumberView::Unsigned;
                n.u = v;
            } else if constexpr (std::is_same_v<V, float> || std::is_same_v<V, double>) {
                n.kind = NumberView::Floating;
                // Widening a float to double is exact, so rounding and range checks later see the
                // stored value unchanged.
                n.f = static_cast<double>(v);
            }
        },
        data);
    return n;
}

// Converts text, integers and floating values to I, accepting only results that fit. The lower
// bound is kept signed and the upper one unsigned, so that one pair of limits serves both signed
// and unsigned targets.
template <class I>
bool ToInteger(const BrivoValue& value, I& out) {
    constexpr std::int64_t lo = static_cast<std::int64_t>(std::numeric_limits<I>::min());
    constexpr std::uint64_t hi = static_cast<std::uint64_t>(std::numeric_limits<I>::max());
    // Set before any check, so each failing return leaves zero.
    out = 0;
    if (const std::string* text = value.AsString()) {
        auto parsed = InvariantNumber::ParseInteger(*text);
        // The "> 0" test must come before the cast: -12 cast to unsigned is a huge number and
        // would be rejected as above hi although it fits an int. For uint16_t, lo is 0, so -1
        // already fails the first comparison.
        if (!parsed || *parsed < lo || (*parsed > 0 && static_cast<std::uint64_t>(*parsed) > hi)) return false;
        out = static_cast<I>(*parsed);
        return true;
    }
    NumberView n = ViewNumber(value.Data());
    switch (n.kind) {
        case NumberView::Signed:
            if (n.s < lo || (n.s > 0 && static_cast<std::uint64_t>(n.s) > hi)) return false;
            out = static_cast<I>(n.s);
            return true;
        case NumberView::Unsigned:
            if (n.u > hi) return false;
            out = static_cast<I>(n.u);
            return true;
        case NumberView::Floating: {
            // NaN makes both range comparisons below false, so it would slip through to a cast
            // whose result is undefined.
            if (std::isnan(n.f)) return false;
            // Rounding comes before the range check because it can cross the limit: for int,
            // 2147483647.5 becomes 2147483648 and is rejected, while -2147483648.5 becomes
            // -2147483648 and is accepted. For int64_t, hi already rounds up to 2^63 as a double
            // and adding 1.0 leaves it there, so the ">=" still cuts at the right place.
            double r = InvariantNumber::RoundHalfEven(n.f);
            // hi + 1 is a power of two, exact as a double; lo is exact too.
            if (r < static_cast<double>(lo) || r >= static_cast<double>(hi) + 1.0) return false;
            out = static_cast<I>(r);
            return true;
        }
        default:
            return false;
    }
}

template <class F>
bool ToFloating(const BrivoValue& value, F& out) {
    out = 0;
    if (const std::string* text = value.AsString()) {
        std::optional<F> parsed;
        if constexpr (std::is_same_v<F, float>)
            parsed = InvariantNumber::ParseFloat(*text);
        else
            parsed = InvariantNumber::ParseDouble(*text);
        if (!parsed) return false;
        out = *parsed;
        return true;
    }
    // Doubles are handled before ViewNumber so that narrowing to float goes through NarrowToFloat
    // and not a plain cast, which is undefined for values beyond float's range.
    if (const double* d = value.Get<double>()) {
        if constexpr (std::is_same_v<F, float>)
            out = InvariantNumber::NarrowToFloat(*d);
        else
            out = *d;
        return true;
    }
    NumberView n = ViewNumber(value.Data());
    switch (n.kind) {
        case NumberView::Signed:
            // Large integers are rounded to the nearest representable values and still count as
            // success: 2^53 + 1 can't be held exactly by a double.
            out = static_cast<F>(n.s);
            return true;
        case NumberView::Unsigned:
            out = static_cast<F>(n.u);
            return true;
        case NumberView::Floating:
            // Only a stored float gets here, since a double has already returned above.
            out = static_cast<F>(n.f);
            return true;
        default:
            return false;
    }
}

}  // namespace

// Text must parse as a bool word; it isn't tried as a number. Numbers are true when nonzero.
bool BrivoValue::ConvertTo(bool& out) const {
    out = false;
    if (const bool* b = Get<bool>()) {
        out = *b;
        return true;
    }
    if (const std::string* text = AsString()) {
        auto parsed = InvariantNumber::ParseBool(*text);
        if (!parsed) return false;
        out = *parsed;
        return true;
    }
    NumberView n = ViewNumber(data_);
    switch (n.kind) {
        case NumberView::Signed:
            out = n.s != 0;
            return true;
        case NumberView::Unsigned:
            out = n.u != 0;
            return true;
        case NumberView::Floating:
            out = n.f != 0.0;  // NaN compares unequal, so it is true
            return true;
        default:
            return false;
    }
}

bool BrivoValue::ConvertTo(std::int32_t& out) const {
    // The comma expression assigns first and then returns true. A value of the same kind skips the
    // range checks it can't fail.
    if (const std::int32_t* v = Get<std::int32_t>()) return out = *v, true;
    return ToInteger(*this, out);
}
bool BrivoValue::ConvertTo(std::int64_t& out) const {
    if (const std::int64_t* v = Get<std::int64_t>()) return out = *v, true;
    return ToInteger(*this, out);
}
bool BrivoValue::ConvertTo(std::uint16_t& out) const {
    if (const std::uint16_t* v = Get<std::uint16_t>()) return out = *v, true;
    return ToInteger(*this, out);
}
bool BrivoValue::ConvertTo(float& out) const {
    if (const float* v = Get<float>()) return out = *v, true;
    return ToFloating(*this, out);
}
bool BrivoValue::ConvertTo(double& out) const {
    // The exact kind is copied without a detour, so NaN and negative zero arrive as stored.
    if (const double* v = Get<double>()) return out = *v, true;
    return ToFloating(*this, out);
}

// Formats scalars as culture-independent text. Null, records, lists and other objects have no text
// form: they give false and an empty string, which sets them apart from a stored empty string,
// where the result is true.
bool BrivoValue::ConvertTo(std::string& out) const {
    out.clear();
    bool ok = true;
    std::visit(
        [&](const auto& v) {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::string>)
                out = v;
            else if constexpr (std::is_same_v<V, bool>)
                out = v ? "True" : "False";
            else if constexpr (std::is_same_v<V, std::int32_t> || std::is_same_v<V, std::int64_t>)
                out = InvariantNumber::FormatInt(v);
            else if constexpr (std::is_same_v<V, std::uint16_t> || std::is_same_v<V, std::uint32_t> ||
                               std::is_same_v<V, std::uint64_t>)
                out = InvariantNumber::FormatUInt(v);
            else if constexpr (std::is_same_v<V, float>)
                out = InvariantNumber::FormatFloat(v);
            else if constexpr (std::is_same_v<V, double>)
                out = InvariantNumber::FormatDouble(v);
            else
                ok = false;
        },
        data_);
    return ok;
}

bool BrivoValue::ContentEquals(const BrivoValue& a, const BrivoValue& b) {
    a.MakeIfUnmade();  // two unmade empty records are two records
    b.MakeIfUnmade();
    // Kinds must match before values are compared, so Int32 1 and Int64 1 are unequal. This check
    // also guarantees that the std::get below finds the same alternative and can't throw.
    if (a.data_.index() != b.data_.index()) return false;
    return std::visit(
        [&](const auto& x) -> bool {
            using V = std::decay_t<decltype(x)>;
            const V& y = std::get<V>(b.data_);
            if constexpr (std::is_same_v<V, std::monostate>)
                return true;
            else if constexpr (std::is_same_v<V, float> || std::is_same_v<V, double>)
                return x == y || (std::isnan(x) && std::isnan(y));
            else
                return x == y;  // shared_ptr: the same object
        },
        a.data_);
}

}  // namespace Corvel
