#pragma once
// BrivoApiOperation: one request operation of a game-API module, written as a row.
//
//   using ChampGetRow = BrivoApiOperation<"action.run",
//       Fields<Field::Fixed<"actionID", "champ.get">>,
//       Reply<From::Int<"state">, From::Int<"place">, From::Int<"timeLeft">,
//             From::List<"players", ChampPlayer>, From::TextList<"infos">>>;
//   using ChampGetCallback = ChampGetRow::Callback;
//   bool ChampGet(ChampGetCallback callback) { return ChampGetRow::Send(weak_from_this(), std::move(callback)); }
//
// Request fields (Fields<...>), added to a new record in row order; the operation's arguments
// are those of the fields that take one, in the same order:
//   Field::Text<"k">, Field::Int<"k">, Field::Bool<"k">, Field::Raw<"k">    always (a none text
//       is sent as a none value, a raw value in its own kind)
//   Field::TextWhenSet<"k">   only when not none (the empty text is sent)
//   Field::IntWhenSet<"k">    only when not 0
//   Field::BoolWhenSet<"k">   only when true
//   Field::TextList<"k">      always, a list of texts
//   Field::Records<"k", T>    always, a list of records each in its record form
//   Field::Fixed<"k", "v">    always the text v; takes no argument
// A request without fields sends an empty record, never none.
//
// Reply fields (Reply<...>), the callback's parameters after the error code, in row order:
//   From::Text<"k"> (SafeGetString, "")   From::Int<"k"> (int32, 0)   From::Float<"k"> (0)
//   From::Bool<"k"> (false)               From::Raw<"k"> (the stored value, none when missing)
//   From::Record<"k", T>   T from the value when it is a record, else T from none
//   From::List<"k", T>     one T per element: a record through T's constructor, a none element
//                          gives T from none; a value that is not a list (or missing) gives []
//   From::TextList<"k">    one text per element, none staying none; not a list gives []
//   From::Objects<"k">     one record per element as it came, none staying none; not a list gives []
//   From::JsonList<"k", T> one T per element, each a text holding a record's JSON form (a none
//                          element gives T from none); not a list gives []
//   From::JsonRecord<"k", T>  T from the record in the text; a missing value or no text gives T from none
//
// Reading a reply: the lists are built first (also without a callback); with no callback the
// reading stops there; otherwise the other fields are read and the callback is called. The error
// code is never inspected. A reply without a data record, for an operation that reads it (one
// with a list, or with reply fields and a callback), and a list element of the wrong kind throw
// BrivoApiReplyError before the callback: the request layer logs it and the callback is not
// called. An operation without reply fields calls back without looking at the data.
//
// Callback shapes: CallbackShape::ErrorFirst (errorCode, fields...), the usual one;
// CallbackShape::ErrorSecond (first field, errorCode, other fields...); CallbackShape::Never (the
// callback takes nothing and is never called); CallbackShape::NoErrorCode (fields..., for pushes).
//
// Ownership: the reply handler holds its module weakly; a reply that arrives after the module was
// released is dropped (logged), so no callback runs against a module that is gone.
//
// Main thread only, like the request layer.

#include "backend/api/BrivoApiRecord.h"
#include "backend/api/BrivoApiSender.h"
#include "backend/record/BrivoObject.h"
#include "backend/record/DebugLogger.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace Corvel::Brivo {

// A key or fixed text as a template argument.
template <std::size_t N>
struct ApiText {
    char text[N]{};
    constexpr ApiText(const char (&s)[N]) { std::copy_n(s, N, text); }
    constexpr std::string_view View() const { return {text, N - 1}; }
    std::string Str() const { return std::string(View()); }
};

using BrivoApiText = std::optional<std::string>;

// ---------------------------------------------------------------- request fields
namespace Field {

template <ApiText Key>
struct Text {
    static constexpr bool TakesArgument = true;
    using Arg = BrivoApiText;
    static void Add(BrivoObject& data, const Arg& value) { data.Set(Key.View(), BrivoValue(value)); }
};
template <ApiText Key>
struct TextWhenSet {
    static constexpr bool TakesArgument = true;
    using Arg = BrivoApiText;
    static void Add(BrivoObject& data, const Arg& value) {
        if (value) data.Set(Key.View(), *value);
    }
};
template <ApiText Key>
struct Int {
    static constexpr bool TakesArgument = true;
    using Arg = std::int32_t;
    static void Add(BrivoObject& data, Arg value) { data.Set(Key.View(), value); }
};
template <ApiText Key>
struct IntWhenSet {
    static constexpr bool TakesArgument = true;
    using Arg = std::int32_t;
    static void Add(BrivoObject& data, Arg value) {
        if (value != 0) data.Set(Key.View(), value);
    }
};
template <ApiText Key>
struct Bool {
    static constexpr bool TakesArgument = true;
    using Arg = bool;
    static void Add(BrivoObject& data, Arg value) { data.Set(Key.View(), value); }
};
template <ApiText Key>
struct BoolWhenSet {
    static constexpr bool TakesArgument = true;
    using Arg = bool;
    static void Add(BrivoObject& data, Arg value) {
        if (value) data.Set(Key.View(), true);
    }
};
template <ApiText Key>
struct Raw {
    static constexpr bool TakesArgument = true;
    using Arg = BrivoValue;
    static void Add(BrivoObject& data, const Arg& value) { data.Set(Key.View(), value); }
};
template <ApiText Key>
struct TextList {
    static constexpr bool TakesArgument = true;
    using Arg = std::vector<std::string>;
    static void Add(BrivoObject& data, const Arg& value) {
        auto list = std::make_shared<BrivoList>();
        list->reserve(value.size());
        for (const auto& text : value) list->push_back(BrivoValue(text));
        data.Set(Key.View(), list);
    }
};
template <ApiText Key, class T>
struct Records {
    static constexpr bool TakesArgument = true;
    using Arg = std::vector<T>;
    static void Add(BrivoObject& data, const Arg& value) {
        auto list = std::make_shared<BrivoList>();
        list->reserve(value.size());
        for (const auto& record : value) list->push_back(BrivoValue(record.ConvertToBrivoObject()));
        data.Set(Key.View(), list);
    }
};
template <ApiText Key, ApiText Value>
struct Fixed {
    static constexpr bool TakesArgument = false;
    static void Add(BrivoObject& data) { data.Set(Key.View(), Value.View()); }
};

}  // namespace Field

template <class... F>
struct Fields {
    static constexpr std::size_t ArgumentCount = (std::size_t{0} + ... + (F::TakesArgument ? 1 : 0));

    template <class... A>
    static BrivoObjectPtr Build(const A&... args) {
        static_assert(sizeof...(A) == ArgumentCount, "one argument per request field that takes one");
        auto data = BrivoObject::Create();
        Adder<F...>::Add(*data, args...);
        return data;
    }

private:
    template <class... G>
    struct Adder {
        static void Add(BrivoObject&) {}
    };
    template <class G, class... Rest>
    struct Adder<G, Rest...> {
        template <class... A>
        static void Add(BrivoObject& data, const A&... args) {
            if constexpr (G::TakesArgument) {
                AddFirst(data, args...);
            } else {
                G::Add(data);
                Adder<Rest...>::Add(data, args...);
            }
        }
        template <class A0, class... A>
        static void AddFirst(BrivoObject& data, const A0& first, const A&... rest) {
            G::Add(data, typename G::Arg(first));
            Adder<Rest...>::Add(data, rest...);
        }
    };
};

// ---------------------------------------------------------------- reply fields
namespace From {

inline const BrivoObject& Require(const BrivoObjectPtr& data) {
    if (!data) throw BrivoApiReplyError("reply without a data record");
    return *data;
}

template <ApiText Key>
struct Text {
    static constexpr bool IsList = false;
    using Value = std::string;
    static Value Read(const BrivoObject& data) { return data.SafeGetString(Key.View(), ""); }
};
template <ApiText Key>
struct Int {
    static constexpr bool IsList = false;
    using Value = std::int32_t;
    static Value Read(const BrivoObject& data) { return data.SafeGetValue<std::int32_t>(Key.View(), 0); }
};
template <ApiText Key>
struct Float {
    static constexpr bool IsList = false;
    using Value = float;
    static Value Read(const BrivoObject& data) { return data.SafeGetValue<float>(Key.View(), 0.0f); }
};
template <ApiText Key>
struct Bool {
    static constexpr bool IsList = false;
    using Value = bool;
    static Value Read(const BrivoObject& data) { return data.SafeGetValue<bool>(Key.View(), false); }
};
template <ApiText Key>
struct Raw {
    static constexpr bool IsList = false;
    using Value = BrivoValue;
    static Value Read(const BrivoObject& data) { return data.SafeGetValue<BrivoValue>(Key.View(), BrivoValue()); }
};
template <ApiText Key, class T>
struct Record {
    static constexpr bool IsList = false;
    using Value = T;
    static Value Read(const BrivoObject& data) { return T(data[Key.View()].AsRecord()); }
};
template <ApiText Key, class T>
struct List {
    static constexpr bool IsList = true;
    using Value = std::vector<T>;
    // Calls fn with each element's record in order; not a list (or missing) calls nothing.
    template <class Fn>
    static void ForEach(const BrivoObject& data, Fn&& fn) {
        const BrivoValue& value = data[Key.View()];
        std::size_t index = 0;
        value.ForEachElement([&](const BrivoValue& element) {
            if (element.IsNull()) {
                fn(T(BrivoObjectPtr()));
            } else if (auto record = element.AsRecord()) {
                fn(T(record));
            } else {
                throw BrivoApiReplyError("\"" + Key.Str() + "\" element " + std::to_string(index) + " is a " +
                                         std::string(BrivoValueKindName(element.Kind())) + ", not a record");
            }
            ++index;
        });
    }
    static Value Read(const BrivoObject& data) {
        Value list;
        ForEach(data, [&](T&& element) { list.push_back(std::move(element)); });
        return list;
    }
};
template <ApiText Key>
struct TextList {
    static constexpr bool IsList = true;
    using Value = std::vector<BrivoApiText>;
    static Value Read(const BrivoObject& data) {
        Value list;
        data[Key.View()].ForEachElement([&](const BrivoValue& element) {
            if (element.IsNull()) {
                list.emplace_back(std::nullopt);
            } else if (const std::string* text = element.AsString()) {
                list.emplace_back(*text);
            } else {
                throw BrivoApiReplyError("\"" + Key.Str() + "\" element " + std::to_string(list.size()) + " is a " +
                                         std::string(BrivoValueKindName(element.Kind())) + ", not a text");
            }
        });
        return list;
    }
};

template <ApiText Key>
struct Objects {
    static constexpr bool IsList = true;
    using Value = std::vector<BrivoObjectPtr>;
    static Value Read(const BrivoObject& data) {
        Value list;
        data[Key.View()].ForEachElement([&](const BrivoValue& element) {
            if (element.IsNull()) {
                list.emplace_back();
            } else if (auto record = element.AsRecord()) {
                list.push_back(std::move(record));
            } else {
                throw BrivoApiReplyError("\"" + Key.Str() + "\" element " + std::to_string(list.size()) + " is a " +
                                         std::string(BrivoValueKindName(element.Kind())) + ", not a record");
            }
        });
        return list;
    }
};

// The record written as JSON text in `text`; a text that is no record's JSON form cannot be read.
inline BrivoObjectPtr ParseRecordText(const std::string& key, const std::string& text) {
    try {
        return BrivoObject::FromJSONString(text);
    } catch (const std::exception& e) {
        throw BrivoApiReplyError("\"" + key + "\" holds a text that is no record: " + e.what());
    }
}

template <ApiText Key, class T>
struct JsonList {
    static constexpr bool IsList = true;
    using Value = std::vector<T>;
    static Value Read(const BrivoObject& data) {
        Value list;
        data[Key.View()].ForEachElement([&](const BrivoValue& element) {
            if (element.IsNull()) {
                list.emplace_back(BrivoObjectPtr());
            } else if (const std::string* text = element.AsString()) {
                list.emplace_back(ParseRecordText(Key.Str(), *text));
            } else {
                throw BrivoApiReplyError("\"" + Key.Str() + "\" element " + std::to_string(list.size()) + " is a " +
                                         std::string(BrivoValueKindName(element.Kind())) + ", not a text");
            }
        });
        return list;
    }
};
template <ApiText Key, class T>
struct JsonRecord {
    static constexpr bool IsList = false;
    using Value = T;
    static Value Read(const BrivoObject& data) {
        const std::string* text = data[Key.View()].AsString();
        return text ? T(ParseRecordText(Key.Str(), *text)) : T(BrivoObjectPtr());
    }
};

}  // namespace From

// ---------------------------------------------------------------- callback shapes
namespace CallbackShape {

struct ErrorFirst {
    template <class... V>
    using Callback = std::function<void(const std::string& /*errorCode*/, V...)>;
    template <class Cb, class... V>
    static void Invoke(const Cb& callback, const std::string& code, V&&... values) {
        callback(code, std::forward<V>(values)...);
    }
};

struct ErrorSecond {
    template <class V0, class... V>
    struct Make {
        using Type = std::function<void(V0, const std::string& /*errorCode*/, V...)>;
    };
    template <class... V>
    using Callback = typename Make<V...>::Type;
    template <class Cb, class V0, class... V>
    static void Invoke(const Cb& callback, const std::string& code, V0&& first, V&&... values) {
        callback(std::forward<V0>(first), code, std::forward<V>(values)...);
    }
};

struct Never {
    template <class... V>
    using Callback = std::function<void()>;
};

// The fields alone, without the error code (pushes that carry none).
struct NoErrorCode {
    template <class... V>
    using Callback = std::function<void(V...)>;
    template <class Cb, class... V>
    static void Invoke(const Cb& callback, const std::string&, V&&... values) {
        callback(std::forward<V>(values)...);
    }
};

}  // namespace CallbackShape

template <class... R>
struct Reply {
    static constexpr bool HasFields = sizeof...(R) > 0;
    static constexpr bool HasList = (false || ... || R::IsList);

    template <class Shape>
    using CallbackFor = typename Shape::template Callback<typename R::Value...>;

    template <class Shape, class Cb>
    static void Deliver(const Cb& callback, const std::string& code, const BrivoObjectPtr& data) {
        if constexpr (std::is_same_v<Shape, CallbackShape::Never>) {
            return;
        } else {
            std::tuple<std::optional<typename R::Value>...> values;
            if constexpr (HasList) ReadFields<true>(From::Require(data), values, std::index_sequence_for<R...>{});
            if (!callback) return;
            if constexpr (HasFields) ReadFields<false>(From::Require(data), values, std::index_sequence_for<R...>{});
            Call<Shape>(callback, code, values, std::index_sequence_for<R...>{});
        }
    }

private:
    template <bool Lists, class Tuple, std::size_t... I>
    static void ReadFields(const BrivoObject& data, Tuple& values, std::index_sequence<I...>) {
        (ReadOne<Lists, R>(data, std::get<I>(values)), ...);
    }
    template <bool Lists, class F, class Slot>
    static void ReadOne(const BrivoObject& data, Slot& slot) {
        if constexpr (F::IsList == Lists) slot.emplace(F::Read(data));
    }
    template <class Shape, class Cb, class Tuple, std::size_t... I>
    static void Call(const Cb& callback, const std::string& code, Tuple& values, std::index_sequence<I...>) {
        Shape::Invoke(callback, code, std::move(*std::get<I>(values))...);
    }
};

template <ApiText Type, class RequestRow, class ReplyRow, class Shape = CallbackShape::ErrorFirst>
struct BrivoApiOperation {
    using Request = RequestRow;
    using Replies = ReplyRow;
    using Callback = typename ReplyRow::template CallbackFor<Shape>;

    static std::string MessageType() { return Type.Str(); }

    template <class... A>
    static BrivoObjectPtr BuildRequest(const A&... args) {
        return RequestRow::Build(args...);
    }

    // Builds and hands over the request; the reply reaches `callback` as the row says.
    template <class Module, class... A>
    static bool Send(const std::weak_ptr<Module>& module, Callback callback, const A&... args) {
        return SendWith<Module>(
            module,
            [callback = std::move(callback)](Module&, const std::string& code, const BrivoObjectPtr& data) {
                ReplyRow::template Deliver<Shape>(callback, code, data);
            },
            args...);
    }

    // The same with a reply handler of the module's own (replies that change the module).
    template <class Module, class... A>
    static bool SendWith(const std::weak_ptr<Module>& module,
                         std::function<void(Module&, const std::string&, const BrivoObjectPtr&)> handler,
                         const A&... args) {
        return BrivoApiSender::Send(
            Type.Str(), RequestRow::Build(args...),
            [module, handler = std::move(handler)](const std::string& code, const BrivoObjectPtr& data) {
                auto owner = module.lock();
                if (!owner) {
                    DebugLogger::Log("[BrivoApi] " + Type.Str() + " - reply dropped, the module was released");
                    return;
                }
                handler(*owner, code, data);
            });
    }
};

}  // namespace Corvel::Brivo
