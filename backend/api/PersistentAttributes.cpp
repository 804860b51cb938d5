// How the saved values reach the attribute module: existence checks and the by-name binding of
// each kind. The closures look the module up each time they run, so they follow the module in
// force (and do nothing once it is gone).

#include "backend/api/BrivoApi.h"
#include "backend/api/PersistentArrayInt.h"
#include "backend/api/PersistentBool.h"
#include "backend/api/PersistentInt.h"
#include "backend/api/PersistentString.h"
#include "backend/api/UserAttributes.h"

namespace Corvel {

using Brivo::BrivoApi;
using Brivo::UserAttributes;

namespace {

UserAttributes* CurrentAttributes() {
    const auto& module = BrivoApi::UserAttr();
    return module ? module->UserAttributes().get() : nullptr;
}

// Reader and writer of the property `attr`, when UserAttributes has one of type `type`.
template <class Value, class Stored = Value>
std::optional<std::pair<std::function<Value()>, std::function<void(const Value&)>>> BindProperty(
    const std::string& attr, UserAttributes::Type type) {
    if (UserAttributes::PropertyType(attr) != type) return std::nullopt;
    auto reader = [attr]() -> Value {
        Stored value{};
        if (UserAttributes* attributes = CurrentAttributes()) attributes->TryGet<Stored>(attr, value);
        return static_cast<Value>(value);
    };
    auto writer = [attr](const Value& value) {
        if (UserAttributes* attributes = CurrentAttributes()) attributes->TrySet<Stored>(attr, static_cast<Stored>(value));
    };
    return std::make_pair(std::function<Value()>(reader), std::function<void(const Value&)>(writer));
}

}  // namespace

namespace PersistentAttributes {

bool Exist() { return CurrentAttributes() != nullptr; }

bool Arrived() {
    const auto& module = BrivoApi::UserAttr();
    return module && module->Initialized();
}

}  // namespace PersistentAttributes

std::optional<PersistentIntKind::Binding> PersistentIntKind::Bind(const std::string& attr) {
    return BindProperty<int, UserAttributes::Int>(attr, UserAttributes::Type::Int);
}

std::optional<PersistentBoolKind::Binding> PersistentBoolKind::Bind(const std::string& attr) {
    return BindProperty<bool>(attr, UserAttributes::Type::Bool);
}

std::optional<PersistentStringKind::Binding> PersistentStringKind::Bind(const std::string& attr) {
    return BindProperty<Value, UserAttributes::Text>(attr, UserAttributes::Type::Text);
}

std::optional<PersistentArrayIntKind::Binding> PersistentArrayIntKind::Bind(const std::string&) {
    // UserAttributes has no list attribute.
    return std::nullopt;
}

}  // namespace Corvel
