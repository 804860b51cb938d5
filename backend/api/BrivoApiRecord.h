#pragma once
// BrivoApiRecord<Derived>: the one form of every record the game API sends or receives
// (ChampPlayer, UserAttribute, GameVariable, LeaderboardRecord, ...).
//
// A record is a plain struct of public fields whose names are also their keys in the message.
// It lists them once, in declaration order:
//
//   struct ChampPlayer : BrivoApiRecord<ChampPlayer> {
//       std::int32_t id = 0;
//       std::int32_t pts = 0;
//       ChampPlayer() = default;
//       ChampPlayer(const BrivoObjectPtr& data) { ReadFrom(data); }
//       static constexpr auto Fields() { return std::tuple{RecordField("id", &ChampPlayer::id), RecordField("pts", &ChampPlayer::pts)}; }
//   };
//
// Reading (ReadFrom): a none record leaves every field at its zero value; otherwise each field is
// read with the getter of its type: int with SafeGetValue<int32> (0), float with
// SafeGetValue<float> (0), bool with SafeGetValue<bool> (false), text with SafeGetString (""),
// a raw value (BrivoValue) as stored (none when missing), a nested record
// (std::optional<Record>) from the value when it is a record, else from none, and a list of
// records (std::optional<std::vector<Record>>) one per element, a list when the value is none of
// one (an element that is not a record throws BrivoApiReplyError).
// Writing (ConvertToBrivoObject): one entry per field in the same order; an int as a 32-bit
// integer, a float as a 32-bit float, text as itself (none written as ""), a raw value unchanged,
// a nested record in its record form and a list of records as a list of them (none stays none).

#include "backend/record/BrivoObject.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

namespace Corvel::Brivo {

// A reply or push the handler cannot read.
class BrivoApiReplyError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

template <class T>
struct IsRecordList : std::false_type {};
template <class T>
struct IsRecordList<std::optional<std::vector<T>>> : std::true_type {
    using Element = T;
};
template <class T>
struct IsNestedRecord : std::false_type {};
template <class T>
    requires std::is_base_of_v<IBrivoObjectConvertable, T>
struct IsNestedRecord<std::optional<T>> : std::true_type {
    using Record = T;
};

template <class Owner, class T>
struct BrivoRecordField {
    const char* key;
    T Owner::*member;
};

template <class Owner, class T>
constexpr BrivoRecordField<Owner, T> RecordField(const char* key, T Owner::*member) {
    return {key, member};
}

template <class Derived>
class BrivoApiRecord : public IBrivoObjectConvertable {
public:
    BrivoObjectPtr ConvertToBrivoObject() const override {
        auto data = BrivoObject::Create();
        std::apply([&](const auto&... field) { (Write(*data, field), ...); }, Derived::Fields());
        return data;
    }

protected:
    void ReadFrom(const BrivoObjectPtr& data) {
        if (!data) return;
        std::apply([&](const auto&... field) { (Read(*data, field), ...); }, Derived::Fields());
    }

private:
    template <class T>
    void Read(const BrivoObject& data, const BrivoRecordField<Derived, T>& field) {
        T& target = static_cast<Derived&>(*this).*(field.member);
        if constexpr (std::is_same_v<T, std::int32_t>) {
            target = data.SafeGetValue<std::int32_t>(field.key, 0);
        } else if constexpr (std::is_same_v<T, float>) {
            target = data.SafeGetValue<float>(field.key, 0.0f);
        } else if constexpr (std::is_same_v<T, bool>) {
            target = data.SafeGetValue<bool>(field.key, false);
        } else if constexpr (std::is_same_v<T, std::optional<std::string>>) {
            target = data.SafeGetString(field.key, "");
        } else if constexpr (IsNestedRecord<T>::value) {
            target.emplace(data[field.key].AsRecord());
        } else if constexpr (IsRecordList<T>::value) {
            using Element = typename IsRecordList<T>::Element;
            std::vector<Element> list;
            data[field.key].ForEachElement([&](const BrivoValue& element) {
                if (element.IsNull()) {
                    list.emplace_back(BrivoObjectPtr());
                } else if (auto record = element.AsRecord()) {
                    list.emplace_back(record);
                } else {
                    throw BrivoApiReplyError(std::string("\"") + field.key + "\" element " +
                                             std::to_string(list.size()) + " is a " +
                                             std::string(BrivoValueKindName(element.Kind())) + ", not a record");
                }
            });
            target = std::move(list);
        } else {
            static_assert(std::is_same_v<T, BrivoValue>, "record fields are int32, float, bool, text or raw values");
            target = data.SafeGetValue<BrivoValue>(field.key, BrivoValue());
        }
    }

    template <class T>
    void Write(BrivoObject& data, const BrivoRecordField<Derived, T>& field) const {
        const T& value = static_cast<const Derived&>(*this).*(field.member);
        if constexpr (std::is_same_v<T, std::optional<std::string>>) {
            data.Set(field.key, value.value_or(std::string()));
        } else if constexpr (IsNestedRecord<T>::value) {
            data.Set(field.key, value ? BrivoValue(value->ConvertToBrivoObject()) : BrivoValue());
        } else if constexpr (IsRecordList<T>::value) {
            if (!value) {
                data.Set(field.key, BrivoValue());
                return;
            }
            auto list = std::make_shared<BrivoList>();
            list->reserve(value->size());
            for (const auto& record : *value) list->push_back(BrivoValue(record.ConvertToBrivoObject()));
            data.Set(field.key, list);
        } else
            data.Set(field.key, BrivoValue(value));
    }
};

}  // namespace Corvel::Brivo
