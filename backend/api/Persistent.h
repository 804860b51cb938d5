#pragma once
// Persistent<Kind>: one player value kept in the preferences store and, when tied to a server
// attribute, reconciled with it. PersistentInt, PersistentBool, PersistentString and
// PersistentArrayInt are this template over their kind (value type, stored form, resolution
// rules, analytics property); see their headers.
//
// A value is tied to the server either by an attribute name (bound to the UserAttributes
// property of that name and type, at creation or at a later SetValue once the attribute module
// exists) or by a reader and a writer given at creation.
//
// - Until the attribute module has merged its first "attr.getAll", the value lives on the
//   preferences alone and nothing is pushed.
// - The first RefreshValue after that compares the stored value with the server's, applies the
//   rule (ConflictResolution) and pushes the result when it is not the server's own value; from
//   then on every SetValue pushes.
// - With an attribute name, every SetValue also sets the product-analytics user property of that
//   name on the shared client.
// Main thread only. PrefsKeyPrefix is process-wide per class; a change applies to values created
// or re-bound afterwards.

#include "platform/engine/Preferences.h"
#include "platform/sdk/ProductAnalytics.h"

#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

namespace Corvel {

// What the saved values see of the attribute module.
namespace PersistentAttributes {
// The module BrivoApi::UserAttr and its UserAttributes exist.
bool Exist();
// The module exists and has merged its first "attr.getAll" reply.
bool Arrived();
}  // namespace PersistentAttributes

template <class Kind>
class Persistent {
public:
    using Value = typename Kind::Value;
    using ResolutionMode = typename Kind::ResolutionMode;
    using ResolutionFunc = typename Kind::ResolutionFunc;
    using Reader = std::function<Value()>;
    using Writer = std::function<void(const Value&)>;

    static constexpr const char* DEFAULT_PREFS_KEY_PREFIX = "Persistant_";
    static inline std::string PrefsKeyPrefix = DEFAULT_PREFS_KEY_PREFIX;

    ResolutionMode ConflictResolution = Kind::DEFAULT_MODE;
    ResolutionFunc CustomResolutionFunc;

    // Tied by the attribute of the same name.
    explicit Persistent(std::string attr) : Persistent(attr, attr, Kind::Default()) {}
    // The same with a default value. A text value has no such form: (text, text) is (name, attr).
    Persistent(std::string attr, Value default_value)
        requires(!std::is_constructible_v<Value, std::string>)
        : Persistent(attr, attr, std::move(default_value)) {}
    // Tied by attribute name (none when `attr` is empty); sets the analytics property to the default.
    Persistent(std::string name, std::string attr, Value default_value = Kind::Default()) {
        Init(std::move(name), std::move(attr), default_value);
        if (!mAttr.empty()) Kind::SetAnalytics(*Sdk::ProductAnalytics::Shared(), mAttr, mValue);
    }
    // Tied by the given reader and writer (either may be empty); no analytics property.
    Persistent(std::string name, Reader reader, Writer writer, Value default_value = Kind::Default())
        : mValue(std::move(default_value)),
          mName(std::move(name)),
          mPrefsKey(PrefsKeyPrefix + mName),
          mGetter(std::move(reader)),
          mSetter(std::move(writer)) {}

    virtual ~Persistent() = default;

    Value GetValue(bool refresh = false) {
        if (refresh || !mValueInitialized) RefreshValue();
        return mValue;
    }

    // Reads the preference, reconciles it with the server's value when that may be compared,
    // and stores the result.
    Value RefreshValue() {
        Value local = Kind::ReadPref(*Preferences::Current(), mPrefsKey, mValue);
        if (mGetter) local = ResolveServerValue(std::move(local));
        SetValue(std::move(local));
        mValueInitialized = true;
        return mValue;
    }

    void SetValue(Value value) {
        mValue = std::move(value);
        Kind::WritePref(*Preferences::Current(), mPrefsKey, mValue);
        if (!mSetter) Init(mName, mAttr, mValue);
        if (mServerValueInitialized && mSetter) mSetter(mValue);
        if (!mAttr.empty()) Kind::SetAnalytics(*Sdk::ProductAnalytics::Shared(), mAttr, mValue);
    }

    // The value to keep for a stored `value`; pushes it when it is not the server's own value.
    Value ResolveServerValue(Value value) {
        if (!mGetter || !PersistentAttributes::Arrived()) return value;
        Value server = mGetter();
        Value result = server;
        if (!Kind::Same(value, server)) {
            result = Resolve(value, server);
            if (Kind::DiffersFromServer(ConflictResolution, value, server, result, HasCustom()) && mSetter)
                mSetter(result);
        }
        mServerValueInitialized = true;
        return result;
    }

    Value Resolve(const Value& local_value, const Value& server_value) const {
        return Kind::Resolve(ConflictResolution, local_value, server_value, CustomResolutionFunc);
    }

    bool HasCustom() const { return static_cast<bool>(CustomResolutionFunc); }
    const std::string& Name() const { return mName; }
    const std::string& PrefsKey() const { return mPrefsKey; }
    const std::string& Attr() const { return mAttr; }
    bool ValueInitialized() const { return mValueInitialized; }
    bool ServerValueInitialized() const { return mServerValueInitialized; }
    bool HasReader() const { return static_cast<bool>(mGetter); }
    bool HasWriter() const { return static_cast<bool>(mSetter); }

protected:
    // A read of the held value by the operators: reads the preference the first time.
    const Value& Read() {
        if (!mValueInitialized) RefreshValue();
        return mValue;
    }
    // What Clone copies besides the reader and the writer.
    void CopyStateFrom(const Persistent& other) {
        mValue = other.mValue;
        mValueInitialized = other.mValueInitialized;
    }
    Reader GetReader() const { return mGetter; }
    Writer GetWriter() const { return mSetter; }
    const Value& Held() const { return mValue; }

private:
    void Init(std::string name, std::string attr, Value default_value) {
        mName = std::move(name);
        mPrefsKey = PrefsKeyPrefix + mName;
        mAttr = std::move(attr);
        mValue = std::move(default_value);
        BindByName();
    }

    void BindByName() {
        if (mAttr.empty() || !PersistentAttributes::Exist()) return;
        auto binding = Kind::Bind(mAttr);
        if (!binding) return;
        mGetter = std::move(binding->first);
        mSetter = std::move(binding->second);
    }

    Value mValue{};
    bool mValueInitialized = false;
    bool mServerValueInitialized = false;
    std::string mName;
    std::string mPrefsKey;
    std::string mAttr;
    Reader mGetter;
    Writer mSetter;
};

}  // namespace Corvel
