#include "backend/api/UserAttributes.h"

#include "backend/api/BrivoApi.h"
#include "backend/api/BrivoApiConvert.h"
#include "backend/record/DebugLogger.h"
#include "backend/session/BrivoCommunicator.h"

#include <exception>
#include <utility>

namespace Corvel::Brivo {

namespace {

constexpr const char* ATTR_CHANGED = "attr.changed";
constexpr const char* INITIALIZED_PROPERTY = "Initialized";

template <class T>
constexpr UserAttributes::Type TypeOf() {
    if constexpr (std::is_same_v<T, UserAttributes::Int>)
        return UserAttributes::Type::Int;
    else if constexpr (std::is_same_v<T, UserAttributes::Bool>)
        return UserAttributes::Type::Bool;
    else
        return UserAttributes::Type::Text;
}

}  // namespace

const std::array<UserAttributes::AttributeInfo, UserAttributes::COUNT>& UserAttributes::Table() {
    static const std::array<AttributeInfo, COUNT> table{{
#define CORVEL_UA_INFO(key, setter, type, owner) {#key, Type::type, Owner::owner},
        CORVEL_USER_ATTRIBUTES(CORVEL_UA_INFO)
#undef CORVEL_UA_INFO
    }};
    return table;
}

const UserAttributes::AttributeInfo* UserAttributes::Find(std::string_view key) {
    for (const auto& info : Table())
        if (key == info.key) return &info;
    return nullptr;
}

std::shared_ptr<UserAttributes> UserAttributes::Create(const std::shared_ptr<BrivoCommunicator>& communicator) {
    auto attributes = std::make_shared<UserAttributes>(Private{});
    if (communicator)
        communicator->MessageReceived.Add(
            BrivoCommunicator::MessageReceivedEvent::Bind<&UserAttributes::OnMessageReceived>(attributes));
    return attributes;
}

UserAttributes::UserAttributes(Private) {
    for (std::size_t i = 0; i < COUNT; ++i) {
        switch (Table()[i].type) {
            case Type::Int: _values[i] = Int{0}; break;
            case Type::Bool: _values[i] = Bool{false}; break;
            case Type::Text: _values[i] = Text{}; break;
        }
    }
}

std::optional<UserAttributes::Type> UserAttributes::PropertyType(std::string_view name) {
    if (name == INITIALIZED_PROPERTY) return Type::Bool;
    if (const AttributeInfo* info = Find(name)) return info->type;
    return std::nullopt;
}

template <class T>
bool UserAttributes::TryGet(std::string_view name, T& value) const {
    if (PropertyType(name) != TypeOf<T>()) return false;
    if constexpr (std::is_same_v<T, Bool>) {
        if (name == INITIALIZED_PROPERTY) {
            value = _initialized;
            return true;
        }
    }
    const auto key = static_cast<Key>(Find(name) - Table().data());
    value = std::get<T>(_values[Index(key)]);
    return true;
}

template <class T>
bool UserAttributes::TrySet(std::string_view name, const T& value) {
    if (PropertyType(name) != TypeOf<T>()) return false;
    if constexpr (std::is_same_v<T, Bool>) {
        if (name == INITIALIZED_PROPERTY) {
            _initialized = value;
            return true;
        }
    }
    const AttributeInfo* info = Find(name);
    const auto key = static_cast<Key>(info - Table().data());
    if (info->owner == Owner::Client)
        StoreAndSend<T>(key, value, true, nullptr);
    else
        Store<T>(key, value);
    return true;
}

template <class T>
void UserAttributes::Store(Key key, const T& val) {
    T& stored = std::get<T>(_values[Index(key)]);
    if (stored != val) stored = val;
}

template <class T>
void UserAttributes::StoreAndSend(Key key, const T& val, bool send, SetCallback callback) {
    T& stored = std::get<T>(_values[Index(key)]);
    const char* name = Table()[Index(key)].key;
    if (stored == val) {
        if (callback) callback("ok", name, BrivoValue(val));
        return;
    }
    stored = val;
    if (!send) return;
    // Through the module in force; without one (or when no request can be made) the change
    // stays local until the next "attr.getAll" overwrites it.
    if (auto module = BrivoApi::UserAttr()) module->Set(std::string(name), BrivoValue(val), std::move(callback));
}

template bool UserAttributes::TryGet<UserAttributes::Int>(std::string_view, Int&) const;
template bool UserAttributes::TryGet<UserAttributes::Bool>(std::string_view, Bool&) const;
template bool UserAttributes::TryGet<UserAttributes::Text>(std::string_view, Text&) const;
template bool UserAttributes::TrySet<UserAttributes::Int>(std::string_view, const Int&);
template bool UserAttributes::TrySet<UserAttributes::Bool>(std::string_view, const Bool&);
template bool UserAttributes::TrySet<UserAttributes::Text>(std::string_view, const Text&);
template void UserAttributes::Store<UserAttributes::Int>(Key, const Int&);
template void UserAttributes::Store<UserAttributes::Bool>(Key, const Bool&);
template void UserAttributes::Store<UserAttributes::Text>(Key, const Text&);
template void UserAttributes::StoreAndSend<UserAttributes::Int>(Key, const Int&, bool, SetCallback);
template void UserAttributes::StoreAndSend<UserAttributes::Bool>(Key, const Bool&, bool, SetCallback);
template void UserAttributes::StoreAndSend<UserAttributes::Text>(Key, const Text&, bool, SetCallback);

void UserAttributes::Update(const std::vector<UserAttribute>& data) {
    std::vector<PendingChange> changes;
    for (const UserAttribute& entry : data) {
        if (!entry.key) continue;
        const AttributeInfo* info = Find(*entry.key);
        if (!info) continue;
        const auto key = static_cast<Key>(info - Table().data());
        Value& slot = _values[Index(key)];
        Value old = slot;
        switch (info->type) {
            case Type::Int: slot = BrivoApiConvert::ToInt32(entry.val).value_or(0); break;
            case Type::Bool: slot = BrivoApiConvert::ToBool(entry.val).value_or(false); break;
            case Type::Text: slot = Text(BrivoApiConvert::ToText(entry.val).value_or(std::string())); break;
        }
        if (_initialized) changes.push_back({key, std::move(old)});
    }
    RaiseChanges(changes);
}

void UserAttributes::OnMessageReceived(const std::string& message_type, const std::string& /*error_code*/,
                                       const BrivoObjectPtr& data, int /*request_id*/) {
    if (message_type != ATTR_CHANGED || !data) return;
    const BrivoValue& list = (*data)["list"];
    if (list.Kind() != BrivoValueKind::List && list.Kind() != BrivoValueKind::RecordList) return;

    std::vector<PendingChange> changes;
    list.ForEachElement([&](const BrivoValue& element) {
        auto record = element.AsRecord();
        if (!record) return;
        const AttributeInfo* info = Find(record->SafeGetString("key", ""));
        if (!info) return;
        const auto key = static_cast<Key>(info - Table().data());
        Value& slot = _values[Index(key)];
        Value old = slot;
        switch (info->type) {
            case Type::Int: slot = record->SafeGetValue<Int>("val", 0); break;
            case Type::Bool: slot = record->SafeGetValue<Bool>("val", false); break;
            case Type::Text: slot = record->SafeGetValue<Text>("val", std::nullopt); break;
        }
        if (_initialized && old != slot) changes.push_back({key, std::move(old)});
    });
    RaiseChanges(changes);
}

void UserAttributes::RaiseChanges(const std::vector<PendingChange>& changes) {
    for (const PendingChange& change : changes) {
        const Value& now = _values[Index(change.key)];
        auto onError = [&](std::exception_ptr error) {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                DebugLogger::LogError(std::string("[UserAttributes] ") + Table()[Index(change.key)].key +
                                      "Changed handler error: " + e.what());
            } catch (...) {
                DebugLogger::LogError(std::string("[UserAttributes] ") + Table()[Index(change.key)].key +
                                      "Changed handler error");
            }
        };
        switch (change.key) {
#define CORVEL_UA_RAISE(key, setter, type, owner)                                                           \
    case Key::key:                                                                                          \
        key##Changed.RaiseEach(onError, std::get<type>(change.oldValue), std::get<type>(now));              \
        break;
            CORVEL_USER_ATTRIBUTES(CORVEL_UA_RAISE)
#undef CORVEL_UA_RAISE
        }
    }
}

}  // namespace Corvel::Brivo
