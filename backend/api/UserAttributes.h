#pragma once
// UserAttributes: the client's typed copy of the player's attributes on the game server.
//
// One table (CORVEL_USER_ATTRIBUTES below) names every attribute: its key, its type (int, bool or
// text, where text may be none) and whether the client or the server owns it. The key is also
// the name of its property here, of its change event (<key>Changed) and of its set method
// (Set<Key>), and it is the name by which the saved values find it at run time.
//
// Filled three ways:
// - Update(list): the "attr.getAll" reply of each login. Every known key it carries is converted
//   to the attribute's type (int: whole numbers, floats rounded half to even, decimal text,
//   true/false as 1/0; bool: non-zero numbers, "true"/"false" in any case; text: the value's text
//   form) and stored; a value that does not convert, or none, stores the type's default (0,
//   false, ""). Keys it does not carry keep their values. Nothing is sent.
// - OnMessageReceived: the server's "attr.changed" push {"list": [{"key", "val"}, ...]}; each
//   known key's "val" is read with the typed getter (defaults 0, false, none). Nothing is sent.
// - The game's assignments. A client-owned attribute's property setter stores and sends: when the
//   value differs from the stored one (ints and bools by value; text by content, none equal only
//   to none) it is stored and one "attr.set" {"key", "val"} goes to the server through
//   BrivoApi::UserAttr; an equal value sends nothing. Set<Key>(val, send, callback) does the same
//   with `send` chosen (false: store only) and calls `callback` at once with ("ok", key, val) for an
//   equal value. A server-owned attribute only stores.
//   When no request can be made, the stored value stays changed and nothing is retried.
//
// Change events (old value, value): raised after a push or an Update, in the order of the
// entries, with the attribute's value once the whole list was applied; only while Initialized is
// true (it starts false and nothing in the backend sets it). A push raises an attribute's event
// when its value changed; Update raises it for every key it carries. No setter raises one.
//
// Name-based access (for the saved values): PropertyType(name) tells whether a property of that
// exact name exists (the 18 attributes and "Initialized") and its type; TryGet<T> / TrySet<T> with
// T = std::int32_t, bool or UserAttributes::Text read and assign it exactly as the property does
// (assigning a client-owned attribute stores and sends). Both return false, touching nothing, for
// an unknown name or another type.
//
// Main thread only (pushes come on the communicator's main thread).

#include "backend/api/BrivoApiModuleUserAttr.h"
#include "backend/api/UserAttribute.h"
#include "backend/record/BrivoObject.h"
#include "platform/runtime/Event.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace Corvel::Brivo {

class BrivoCommunicator;

// X(key, SetMethod, type, owner): type is Int, Bool or Text; owner is Client or Server.
#define CORVEL_USER_ATTRIBUTES(X)                                  \
    X(currentLevel, SetCurrentLevel, Int, Client)                  \
    X(hasPaid, SetHasPaid, Int, Client)                            \
    X(facebookBlob, SetFacebookBlob, Text, Client)                 \
    X(regTS, SetRegTS, Int, Server)                                \
    X(trueLevel, SetTrueLevel, Int, Client)                        \
    X(money, SetMoney, Int, Client)                                \
    X(chestWinKeysCount, SetChestWinKeysCount, Int, Client)        \
    X(chestWinCount, SetChestWinCount, Int, Client)                \
    X(wheelSpinsCount, SetWheelSpinsCount, Int, Client)            \
    X(wheelAdSpinsCount, SetWheelAdSpinsCount, Int, Client)        \
    X(wheelAdSpinTS, SetWheelAdSpinTS, Int, Client)                \
    X(wheelLevelsPassed, SetWheelLevelsPassed, Int, Client)        \
    X(offersLevelsPassed, SetOffersLevelsPassed, Int, Client)      \
    X(champTourStartTS, SetChampTourStartTS, Int, Server)          \
    X(champTourUpdateTS, SetChampTourUpdateTS, Int, Server)        \
    X(avatarID, SetAvatarID, Int, Client)                          \
    X(abLeaderboard, SetAbLeaderboard, Bool, Client)               \
    X(abChampTour, SetAbChampTour, Bool, Client)

class UserAttributes : public std::enable_shared_from_this<UserAttributes> {
public:
    using Int = std::int32_t;
    using Bool = bool;
    using Text = std::optional<std::string>;
    using Value = std::variant<Int, Bool, Text>;
    using SetCallback = BrivoApiModuleUserAttr::SetCallback;

    template <class T>
    using ValueChangedHandler = std::function<void(T oldValue, T value)>;
    template <class T>
    using ValueChangedEvent = Event<T /*oldValue*/, T /*value*/>;

    enum class Type { Int, Bool, Text };
    enum class Owner { Client, Server };

    // The attributes in table order.
    enum class Key : std::size_t {
#define CORVEL_UA_ENUM(key, setter, type, owner) key,
        CORVEL_USER_ATTRIBUTES(CORVEL_UA_ENUM)
#undef CORVEL_UA_ENUM
    };
    struct AttributeInfo {
        const char* key;
        Type type;
        Owner owner;
    };
    static constexpr std::size_t COUNT = 0
#define CORVEL_UA_COUNT(key, setter, type, owner) +1
        CORVEL_USER_ATTRIBUTES(CORVEL_UA_COUNT)
#undef CORVEL_UA_COUNT
        ;
    static const std::array<AttributeInfo, COUNT>& Table();
    // The table entry of a key; none for a name that is no attribute.
    static const AttributeInfo* Find(std::string_view key);

    // Listens to `communicator`'s MessageReceived for "attr.changed" (held weakly; none: no
    // listening). The subscription is never removed; it ends with this object.
    static std::shared_ptr<UserAttributes> Create(const std::shared_ptr<BrivoCommunicator>& communicator);

    bool Initialized() const { return _initialized; }
    void Initialized(bool value) { _initialized = value; }

    // ---- properties, set methods and change events, one of each per attribute ----
#define CORVEL_UA_TYPE_Int std::int32_t
#define CORVEL_UA_TYPE_Bool bool
#define CORVEL_UA_TYPE_Text std::optional<std::string>
#define CORVEL_UA_SETTER_Client(key, setter, T) \
    void key(const T& value) { setter(value, true, nullptr); } \
    void setter(const T& val, bool send = false, SetCallback callback = nullptr) { \
        StoreAndSend<T>(Key::key, val, send, std::move(callback)); \
    }
#define CORVEL_UA_SETTER_Server(key, setter, T) \
    void key(const T& value) { setter(value); } \
    void setter(const T& val) { Store<T>(Key::key, val); }
#define CORVEL_UA_MEMBERS(key, setter, type, owner) \
    ValueChangedEvent<CORVEL_UA_TYPE_##type> key##Changed; \
    const CORVEL_UA_TYPE_##type& key() const { return std::get<CORVEL_UA_TYPE_##type>(_values[Index(Key::key)]); } \
    CORVEL_UA_SETTER_##owner(key, setter, CORVEL_UA_TYPE_##type)
    CORVEL_USER_ATTRIBUTES(CORVEL_UA_MEMBERS)
#undef CORVEL_UA_MEMBERS
#undef CORVEL_UA_SETTER_Server
#undef CORVEL_UA_SETTER_Client
#undef CORVEL_UA_TYPE_Text
#undef CORVEL_UA_TYPE_Bool
#undef CORVEL_UA_TYPE_Int

    // ---- by name ----
    // The type of the property of that exact name (the attributes and "Initialized").
    static std::optional<Type> PropertyType(std::string_view name);
    template <class T>
    bool TryGet(std::string_view name, T& value) const;
    template <class T>
    bool TrySet(std::string_view name, const T& value);
    // The stored value of an attribute.
    const Value& Get(Key key) const { return _values[Index(key)]; }

    // ---- filling ----
    void Update(const std::vector<UserAttribute>& data);
    void OnMessageReceived(const std::string& message_type, const std::string& error_code, const BrivoObjectPtr& data,
                           int request_id);

private:
    struct Private {};

public:
    explicit UserAttributes(Private);

private:
    struct PendingChange {
        Key key;
        Value oldValue;
    };
    static constexpr std::size_t Index(Key key) { return static_cast<std::size_t>(key); }

    template <class T>
    void Store(Key key, const T& val);
    template <class T>
    void StoreAndSend(Key key, const T& val, bool send, SetCallback callback);
    void RaiseChanges(const std::vector<PendingChange>& changes);

    bool _initialized = false;
    std::array<Value, COUNT> _values;
};

}  // namespace Corvel::Brivo
